# Sourced by the sound tests after tmux_session.sh: ALSA's default device
# becomes the file plugin over the null device, so that everything played
# through it lands in $capture, a file of raw samples. The configuration is
# $sound_dir/asound.conf, for ALSA_CONFIG_PATH; the directory goes at exit.

# Apart from the work directory, which start_pctune empties at every start.
sound_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-sound.XXXXXX")
trap 'cleanup; rm -rf "$sound_dir"' EXIT
capture="$sound_dir/capture.raw"
# It stands for alsa.conf itself, so it defines all that it uses.
cat > "$sound_dir/asound.conf" <<CONF
pcm.!default {
    type file
    slave.pcm "capture_sink"
    file "$capture"
    format "raw"
}
pcm.capture_sink {
    type null
}
CONF
