#!/usr/bin/env bash
# pctune-play on devices that misbehave, each an ALSA configuration of the
# test's own: one that keeps no time (the null device) still takes the
# tune's length; one that never opens (the file plugin into a FIFO nobody
# reads) is given up with a line and status 1; one that stops taking sound
# (a reader that never reads) is ended by any signal at once with its
# status; one whose writes fail (/dev/full) is a line and status 1. -D and
# --device choose the device, and pctune takes the same choice from
# PCTUNE_DEVICE.
#
# usage: play_device.sh PCTUNE PCTUNE_PLAY
PCTUNE=$1
PCTUNE_PLAY=$2
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# Far above what any of these takes, for a busy machine.
end_bound_ms=5000
tick_ms=55

source "$here/fifo_device.sh" || exit 1
capture="$sound_dir/capture.raw"
# The default device writes into the FIFO; the others are named.
{
    file_device captured "$capture"
    file_device full /dev/full
} >> "$sound_dir/asound.conf"
export ALSA_CONFIG_PATH="$sound_dir/asound.conf"

# 20 ticks: 1099 ms.
printf '%s\r\n' "var:" "A=1355" "P=0" "music:" "A,A,A,A,A,P,P,2000,2000,2000" "A,A,A,A,A,P,P,2000,2000,P" \
    > "$sound_dir/SHORT.TXT"
short_ms=1099
long_line=$(printf 'A,B,%.0s' {1..60})A
{
    printf '%s\r\n' "var:" "A=1355" "B=2000" "music:"
    for _ in {1..200}; do printf '%s\r\n' "$long_line"; done
} > "$sound_dir/LONG.TXT"

# wait_player WHAT START BOUND_MS: $player ends within BOUND_MS of START;
# sets status and took (ms since START).
wait_player() {
    local what=$1 start=$2 bound=$3
    while kill -0 $player 2>/dev/null; do
        (($(ms_since "$start") < bound)) || { kill -KILL $player; fail "$what: still running after $bound ms"; }
        sleep 0.01
    done
    wait $player
    status=$?
    took=$(ms_since "$start")
    echo "$what: status $status after $took ms"
}

# run_play WHAT BOUND_MS ARGUMENTS...: pctune-play run and waited for at
# most BOUND_MS; sets status, took and said (its standard error).
run_play() {
    local what=$1 bound=$2 start
    shift 2
    start=$(now_ns)
    "$PCTUNE_PLAY" "$@" 2> "$sound_dir/err" &
    player=$!
    wait_player "$what" "$start" "$bound"
    said=$(cat "$sound_dir/err")
}

# --- A device without a clock: the tune takes its length, not less. The
# upper side is loose, for a busy machine.
for device in -Dsink "--device=sink" "--device captured"; do
    # shellcheck disable=SC2086  # the option and its value, as typed
    run_play "$device" $((short_ms + 10000)) $device "$sound_dir/SHORT.TXT"
    ((status == 0)) || fail "$device: status $status: $said"
    ((took >= short_ms - tick_ms)) || fail "$device: the tune of $short_ms ms ended after $took ms"
done
# What played is the tune's sound: its 1099 ms at 48 kHz, and its settling.
samples=$(($(stat -c %s "$capture") / 2))
((samples >= 52752 && samples < 52752 + 4800)) || fail "the captured device got $samples samples"

# --- Devices that fail.
run_play "a device that does not exist" $end_bound_ms -D nowhere "$sound_dir/SHORT.TXT"
((status == 1)) || fail "no such device: status $status"
[[ "$said" == "pctune-play: cannot open the sound device (ALSA's nowhere)"* ]] || fail "no such device: $said"

run_play "writes into /dev/full" $end_bound_ms -D full "$sound_dir/LONG.TXT"
((status == 1)) || fail "/dev/full: status $status"
[[ "$said" == "pctune-play: the sound device (ALSA's full) failed: "* ]] || fail "/dev/full: $said"

# Nobody reads the FIFO: the device never opens, and is given up after
# about 2 s.
run_play "a FIFO nobody reads" $((2000 + end_bound_ms)) "$sound_dir/SHORT.TXT"
((status == 1)) || fail "FIFO without a reader: status $status"
[[ "$said" == "pctune-play: the sound device (ALSA's default) did not open within 2 s"* ]] ||
    fail "FIFO without a reader: $said"
((took >= 1900)) || fail "FIFO without a reader: given up after $took ms"
# A signal meanwhile ends it at once. One sent later than 1.5 s into the
# run, on a machine too busy to send it in time, may find the device given
# up: that round tells nothing, and is made again.
for ((round = 1; ; round++)); do
    ((round <= 10)) || fail "the machine was too busy to send SIGTERM while the device opened, 10 times"
    "$PCTUNE_PLAY" "$sound_dir/SHORT.TXT" 2> "$sound_dir/err" &
    player=$!
    started=$(started_ms $player) || fail "no start time of pctune-play"
    wait_until "the device to be opening" eval 'opening $player "$started" || (($(uptime_ms) - started >= 1500))'
    start=$(now_ns)
    kill -s TERM $player
    sent_after=$(($(uptime_ms) - started))
    wait_player "SIGTERM while the device opens, sent $sent_after ms into the run" "$start" $end_bound_ms
    ((sent_after < 1500)) || continue
    ((status == 143)) || fail "SIGTERM while the device opens: status $status"
    break
done

# --- A reader that never reads: the device's writes block for good, and
# every signal still ends the run at once with its status.
for signal in INT TERM HUP; do
    sleep 600 < "$fifo" &
    reader=$!
    "$PCTUNE_PLAY" "$sound_dir/LONG.TXT" 2> "$sound_dir/err" &
    player=$!
    deadline=$((SECONDS + E2E_TIMEOUT))
    until writing_stuck $player; do
        ((SECONDS < deadline)) || { kill -KILL $player; fail "SIG$signal: the device never got stuck"; }
        kill -0 $player 2>/dev/null || fail "SIG$signal: pctune-play ended by itself: $(cat "$sound_dir/err")"
        sleep 0.05
    done
    start=$(now_ns)
    kill -s "$signal" $player
    wait_player "SIG$signal with the device stuck" "$start" $end_bound_ms
    ((status == 128 + $(kill -l "$signal"))) || fail "SIG$signal: status $status"
    stop_reader
done

# --- pctune takes the device from PCTUNE_DEVICE; empty, it is the default
# (here the FIFO nobody reads: no speaker).
speaker_found="Встроенный PC-динамик обнаружен."
speaker_missing="Встроенный PC-динамик не обнаружен."
for case in "captured:$speaker_found" "nowhere:$speaker_missing" ":$speaker_missing"; do
    device=${case%%:*}
    start_pctune 80 25 ALSA_CONFIG_PATH="$ALSA_CONFIG_PATH" PCTUNE_DEVICE="$device"
    wait_until "the key prompt with PCTUNE_DEVICE=$device" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
    shows_wrapped "${case#*:}" 80 || fail "PCTUNE_DEVICE=$device: not ${case#*:}"
    to_file_prompt
    send_keys Enter
    expect_exit 0
done

# --- On a terminal the progress line shows what is heard, not what is
# made, seconds ahead of it: the time it shows is never past the time since
# the start, and it moves on.
start=$(now_ns)
start_session -x 80 -y 5 \
    "$(printf '%q ' "$PCTUNE_PLAY" -D sink "$sound_dir/LONG.TXT"); echo \$? > $(printf '%q' "$sound_dir/status"); sleep 600" ||
    fail "tmux could not start a session"
shown=-1
while ((shown < 2)); do
    elapsed=$(ms_since "$start")
    ((elapsed < E2E_TIMEOUT * 1000)) || fail "the progress line did not reach 0:02"
    line=$(pane_text | grep -m1 ' / ')
    if [[ "$line" =~ ^([0-9]+):([0-9][0-9])\ /\  ]]; then
        shown=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
        ((shown * 1000 <= elapsed)) || fail "the progress line showed $line after $elapsed ms"
    fi
    sleep 0.05
done
send_keys C-c
wait_until "pctune-play to end on Ctrl-C" test -s "$sound_dir/status"
[[ "$(cat "$sound_dir/status")" == 130 ]] || fail "Ctrl-C ended pctune-play with $(cat "$sound_dir/status")"
# (What it wrote before it ended may reach the pane a little later.)
wait_until "the progress line taken off the terminal" eval '! pane_text | grep -q " / "'
echo "PASS"
