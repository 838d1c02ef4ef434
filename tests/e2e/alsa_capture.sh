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

# pctune at the file name prompt, playing through the capture, the tune
# (what the test's own tune function prints) in its directory.
at_file_prompt() {
    rm -f "$capture"
    start_pctune 80 25 ALSA_CONFIG_PATH="$sound_dir/asound.conf"
    tune > "$work_dir/drive/TUNE.TXT"
    wait_until "the key prompt" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
    shows_wrapped "Встроенный PC-динамик обнаружен." 80 || fail "the speaker was not found"
    to_file_prompt
}
