#!/usr/bin/env bash
# The sound end to end: ALSA's default device is the file plugin over the
# null device, so that everything pctune plays lands in a file of raw
# samples. A tune played through the dialogue must come out with every
# tone's frequency and every tone's and pause's length as its divisors and
# ticks say, the status rows must show the sounding tone, and the sound
# must end in silence at the end of the run, after a stop and when a
# signal ends it.
#
# usage: sound.sh PCTUNE SOUND_CAPTURE
PCTUNE=$1
SOUND_CAPTURE=$2
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1
source "$here/alsa_capture.sh" || exit 1

# The tune opens with a pause so that its first tone starts on a tick;
# its tones are kept apart by pauses, a tone runs on across line ends, and
# the long run of A leaves time to read the status rows.
long_a=$(printf 'A,%.0s' {1..39})
tune() {
    printf '%s\r\n' "var:" "A=1355" "B=2000" "C=677" "P=0" "music:" \
        "P,A,A,P,B,B,B,P" "P,C,P,${long_a}A" "A,P,4063,4063"
}
expected=(0:1 1355:2 0:1 2000:3 0:2 677:1 0:1 1355:41 0:1 4063:2)

at_file_prompt
send_keys -l TUNE.TXT
send_keys Enter
wait_until "the status of divisor 1355" shows_status_1355
after_playback
send_keys Enter
expect_exit 0
"$SOUND_CAPTURE" "$capture" "${expected[@]}" || fail "the sound of the tune"

# Stopped in the middle of a tone and brought back: the tune plays on to
# its end.
at_file_prompt
send_keys -l TUNE.TXT
send_keys Enter
wait_until "the status of divisor 1355" shows_status_1355
kill -s TSTP "$(pctune_pid)"
wait_until "pctune to stop" stopped
sleep 0.3
continue_pctune
wait_until "the end of playback after the stop" shows_wrapped "Подача звука окончена." 80
send_keys Enter
wait_until "the file name prompt after playback" shows_prompt "$file_prompt" 80
send_keys Enter
expect_exit 0
"$SOUND_CAPTURE" "$capture" --ends-silent || fail "the sound after a stop"

# Ended by a signal in the middle of a tone: the sound still ends in
# silence.
at_file_prompt
send_keys -l TUNE.TXT
send_keys Enter
wait_until "the status of divisor 1355" shows_status_1355
kill -s TERM "$(pctune_pid)"
expect_exit 143
"$SOUND_CAPTURE" "$capture" --ends-silent || fail "the sound after SIGTERM"
echo "PASS"
