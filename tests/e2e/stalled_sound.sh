#!/usr/bin/env bash
# A sound device that blocks: ALSA's file plugin writing into a FIFO. With
# nobody at the other end the device never opens, and pctune starts without
# a speaker (and a signal still ends it meanwhile); with a reader that never
# reads, the sound thread sticks in its write, and the end of the run, at
# the prompt or by a signal, still comes at once with its own status and
# the terminal given back.
#
# usage: stalled_sound.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# Far above the 200 ms an end takes, for a busy machine.
end_bound_ms=5000

source "$here/fifo_device.sh" || exit 1

start_on_fifo() { start_pctune 80 25 ALSA_CONFIG_PATH="$sound_dir/asound.conf"; }

# expect_prompt_end STATUS WHAT START: pctune ends with STATUS soon after
# START, the terminal restored; says how soon.
expect_prompt_end() {
    local status=$1 what=$2 start=$3
    until finished; do
        (($(ms_since "$start") < end_bound_ms)) || fail "$what: still running after $end_bound_ms ms"
        sleep 0.01
    done
    echo "$what: ended after $(ms_since "$start") ms"
    expect_exit "$status"
}

# A thread of pctune's is blocked writing into the full FIFO.
sound_stuck() { writing_stuck "$(pctune_pid)"; }

# Nobody reads: the device does not open, the start goes on without a
# speaker, and a reader that comes later changes nothing.
start_on_fifo
wait_until "the start without a speaker" shows_wrapped "Встроенный PC-динамик не обнаружен." 80
cat "$fifo" > /dev/null &
reader=$!
to_file_prompt
send_keys Enter
expect_exit 0
stop_reader

# Nobody reads, and a signal comes while the device is being opened: the
# opening is given up 2 s into the run, so a signal sent within 1.5 s of
# the process's start comes while it opens. One sent later, on a machine
# too busy to send it in time, tells nothing, and the round is made again.
for ((round = 1; ; round++)); do
    ((round <= 10)) || fail "the machine was too busy to send SIGTERM while the device opened, 10 times"
    start_on_fifo
    # (The wrapper's child is stty for a moment first.)
    wait_until "pctune to start" eval 'pid=$(pctune_pid) && [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == pctune ]]'
    started=$(started_ms "$pid") || fail "no start time of pctune"
    wait_until "the device to be opening" eval 'opening "$pid" "$started" || (($(uptime_ms) - started >= 1500))'
    start=$(now_ns)
    kill -s TERM "$pid"
    sent_after=$(($(uptime_ms) - started))
    expect_prompt_end 143 "SIGTERM while opening, sent ${sent_after} ms into the run" "$start"
    ((sent_after < 1500)) || continue
    pane_lacks "Проверяется" || fail "the screen was taken after SIGTERM"
    break
done

long_a=$(printf 'A,%.0s' {1..39})A  # 40 tokens: a line holds at most 128
long_tune() {
    printf '%s\r\n' "var:" "A=1355" "music:" "$long_a" "$long_a" "$long_a" "$long_a" "$long_a" > "$work_dir/drive/LONG.TXT"
}

# With a reader that never reads: a long tune played until the sound
# thread is stuck in its write to the FIFO.
play_until_stuck() {
    sleep 600 < "$fifo" &
    reader=$!
    start_on_fifo
    long_tune
    wait_until "the speaker found" shows_wrapped "Встроенный PC-динамик обнаружен." 80
    to_file_prompt
    send_keys -l LONG.TXT
    send_keys Enter
    wait_until "the status of divisor 1355" shows_status_1355
    wait_until "the sound stuck in the FIFO" sound_stuck
}

# A reader that never reads: Enter at the file name prompt. At the prompts
# the sound rests, so a tune stopped by a key has got it stuck first.
play_until_stuck
send_keys -l x
after_playback
sound_stuck || fail "the sound came unstuck"
start=$(now_ns)
send_keys Enter
expect_prompt_end 0 "Enter with the sound stuck" "$start"
stop_reader

# A reader that never reads: SIGTERM during playback.
play_until_stuck
shows_status_1355 || fail "playback ended before the signal"
start=$(now_ns)
kill -s TERM "$(pctune_pid)"
expect_prompt_end 143 "SIGTERM in playback with the sound stuck" "$start"
stop_reader
echo "PASS"
