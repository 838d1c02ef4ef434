#!/usr/bin/env bash
# Stopped with SIGTSTP and brought back with fg, at a prompt and during
# playback: afterwards pctune sleeps in its waits again instead of keeping
# a core busy. CPU time over a while tells: a busy machine can only make a
# spinning pctune look idler, never an idle one busy.
#
# usage: stop_idle.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

ticks_per_second=$(getconf CLK_TCK)

# A speaker that plays into nothing, so that playback shows its tones.
sound_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-idle.XXXXXX")
trap 'cleanup; rm -rf "$sound_dir"' EXIT
printf 'pcm.!default {\n    type null\n}\n' > "$sound_dir/asound.conf"

# CPU time (user and system, in clock ticks) of pctune so far.
cpu_ticks() {
    local fields
    read -ra fields < <(sed 's/.*) //' /proc/"$(pctune_pid)"/stat)
    echo $((fields[11] + fields[12]))
}

# stop_and_go WHAT: a stop, fg, then at most a fifth of a core for 2 s.
stop_and_go() {
    kill -s TSTP "$(pctune_pid)"
    wait_until "$1: pctune to stop" stopped
    continue_pctune
    wait_until "$1: pctune to run again" eval '[[ ! -e "$work_dir/stopped" ]] && [[ "$(cut -d" " -f3 /proc/$(pctune_pid)/stat)" != T ]]'
    local before after
    before=$(cpu_ticks)
    sleep 2
    after=$(cpu_ticks)
    echo "$1: $((after - before)) clock ticks of CPU in 2 s after fg"
    ((after - before < 2 * ticks_per_second / 5)) || fail "$1: busy after fg ($((after - before)) ticks in 2 s)"
}

# One stop a run: the shell that runs pctune takes one.
at_file_prompt() {
    start_pctune 80 25 ALSA_CONFIG_PATH="$sound_dir/asound.conf"
    to_file_prompt
}

at_file_prompt
stop_and_go "at the prompt"
send_keys Enter
expect_exit 0

at_file_prompt
long_a=$(printf 'A,%.0s' {1..39})A  # 40 tokens: a line holds at most 128
printf '%s\r\n' "var:" "A=1355" "music:" "$long_a" "$long_a" "$long_a" "$long_a" "$long_a" > "$work_dir/drive/LONG.TXT"
send_keys -l LONG.TXT
send_keys Enter
wait_until "the status of divisor 1355" shows_status_1355
stop_and_go "during playback"
shows_status_1355 || fail "playback ended before the measure"
kill -s TERM "$(pctune_pid)"
expect_exit 143
echo "PASS"
