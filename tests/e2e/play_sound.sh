#!/usr/bin/env bash
# pctune-play's sound against pctune's own: ALSA's default device is the
# file plugin over the null device, so that what either plays lands in a
# file of raw samples. The tune played by pctune through its dialogue, the
# same tune written by pctune-play -o and played by pctune-play through
# the device must all be the same sound: the live program's only up to its
# timing jitter, pctune-play's two sample for sample.
#
# Ended by a signal while it plays, pctune-play ends with 128 + its number
# and its sound ends at rest.
#
# usage: play_sound.sh PCTUNE PCTUNE_PLAY SOUND_COMPARE SOUND_CAPTURE
PCTUNE=$1
PCTUNE_PLAY=$2
SOUND_COMPARE=$3
SOUND_CAPTURE=$4
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1
source "$here/alsa_capture.sh" || exit 1

# Tones apart and running into one another, across line ends.
tune() {
    printf '%s\r\n' "var:" "A=1355" "B=2000" "C=677" "P=0" "music:" \
        "P,A,A,P,B,B,B,P" "P,C,P,A,A,A,A,A,A,A,A,A,A" "A,B,C,4063,4063,P"
}
tune > "$sound_dir/TUNE.TXT"

# --- pctune, through its dialogue.
at_file_prompt
send_keys -l TUNE.TXT
send_keys Enter
after_playback
send_keys Enter
expect_exit 0
mv "$capture" "$sound_dir/live.raw"

# --- pctune-play, written and played.
"$PCTUNE_PLAY" -o "$sound_dir/rendered.wav" "$sound_dir/TUNE.TXT" || fail "pctune-play -o"
ALSA_CONFIG_PATH="$sound_dir/asound.conf" "$PCTUNE_PLAY" "$sound_dir/TUNE.TXT" 2> "$sound_dir/played.err" ||
    fail "pctune-play playing: $(cat "$sound_dir/played.err")"
[[ -s "$sound_dir/played.err" ]] && fail "pctune-play said, without a terminal: $(cat "$sound_dir/played.err")"

"$SOUND_COMPARE" "$sound_dir/live.raw" "$sound_dir/rendered.wav" || fail "pctune's sound against pctune-play's"
# The file plugin has what was played; the WAV file has a header before it.
cmp <(tail -c +45 "$sound_dir/rendered.wav") "$capture" ||
    fail "pctune-play played another sound than it wrote"

# --- Signals. The null device takes the samples as fast as they come, so
# the tune is long enough (a day) to be playing still when the signal comes.
long_line=$(printf 'A,B,%.0s' {1..60})A
{
    printf '%s\r\n' "var:" "A=1355" "B=2000" "music:"
    for _ in {1..12000}; do printf '%s\r\n' "$long_line"; done
} > "$sound_dir/LONG.TXT"
for signal in INT TERM; do
    rm -f "$capture"
    ALSA_CONFIG_PATH="$sound_dir/asound.conf" "$PCTUNE_PLAY" "$sound_dir/LONG.TXT" 2> "$sound_dir/played.err" &
    player=$!
    deadline=$((SECONDS + E2E_TIMEOUT))
    until [[ -f "$capture" && $(stat -c %s "$capture") -gt 100000 ]]; do
        ((SECONDS < deadline)) || { kill -KILL $player; fail "pctune-play did not start playing"; }
        kill -0 $player 2>/dev/null || fail "pctune-play ended before the SIG$signal"
        sleep 0.05
    done
    kill -s "$signal" $player
    wait $player
    status=$?
    expected=$((128 + $(kill -l "$signal")))
    ((status == expected)) || fail "SIG$signal ended pctune-play with $status, not $expected"
    "$SOUND_CAPTURE" "$capture" --ends-silent || fail "the sound after SIG$signal"
done
echo "PASS"
