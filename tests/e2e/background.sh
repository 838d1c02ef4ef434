#!/usr/bin/env bash
# pctune as a background job of an interactive shell: it stops rather than
# take the terminal from the shell, wherever it is when that happens (at
# the start, or continued with bg after a stop), and kill %1 ends it with
# 143 there, leaving the terminal's settings as the shell had them; fg
# brings it back. Where nothing could bring it to the foreground it ends.
#
# usage: background.sh PCTUNE
PCTUNE=$(realpath "$1")
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# An interactive bash in a fresh 80 x 25 pane, in an empty directory.
start_shell() {
    tmux -S "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work_dir/drive"
    mkdir -p "$work_dir/drive"
    start_session -x 80 -y 25 env PS1='$ ' bash --noprofile --norc -i || fail "tmux could not start a session"
    pane_started=1
    shell "cd $(printf %q "$work_dir/drive")"
    shell 'stty -g > ../stty.before; echo "shell ready"'
    wait_until "the shell" eval 'pane_text | grep -q "^shell ready"'
}

# shell COMMAND: types the command line and Enter.
shell() {
    send_keys -l "$1"
    send_keys Enter
}

# The job's process is stopped (its state T).
job_stopped() {
    local pid
    pid=$(pgrep -P "$(pane_format '#{pane_pid}')") || return 1
    [[ "$(ps -o stat= -p "$pid")" == T* ]]
}

# kill %1 ends the stopped job with 143 and the shell's settings are back.
killed_from_the_background() {
    local pid
    pid=$(pgrep -P "$(pane_format '#{pane_pid}')") || fail "$1: no job"
    # As a user does once the shell says the job stopped: the shell must
    # know it, or its kill sends no SIGCONT with the SIGTERM.
    shell 'until [[ -n "$(jobs -s)" ]]; do sleep 0.1; done; kill %1'
    wait_until "$1: the stopped job to end" eval "! kill -0 $pid 2> /dev/null"
    shell 'wait %1; echo "status=$?"; stty -g > ../stty.after'
    wait_until "$1: pctune to end" eval 'pane_text | grep -q "^status="'
    wait_until "$1: the settings after the run" test -s "$work_dir/stty.after"
    # The shell may have reported the end itself, and forgotten the job.
    pane_text | grep -Eq "^status=143$|Exit 143 .*pctune" || fail "$1: not ended by SIGTERM"
    [[ "$(cat "$work_dir/stty.before")" == "$(cat "$work_dir/stty.after")" ]] ||
        fail "$1: terminal settings changed"
}

# Started in the background: it stops before it touches the terminal.
start_shell
shell "echo 'before pctune'; $(printf %q "$PCTUNE") &"
wait_until "the job to stop" job_stopped
pane_text | grep -q "^before pctune" || fail "started: the screen was cleared"
pane_lacks "Проверяется" || fail "started: the program drew its screen"
killed_from_the_background "started in the background"

# Started in the background of a group nothing can bring to the foreground
# (its shell has gone): the terminal can never be pctune's, so it says so
# and ends, the screen untouched.
start_shell
shell "echo 'before pctune'; ( ( $(printf %q "$PCTUNE") 2> ../stderr; echo \$? > ../status ) & )"
wait_until "pctune to end" test -s "$work_dir/status"
[[ "$(cat "$work_dir/status")" == 1 ]] || fail "orphaned: exit status $(cat "$work_dir/status")"
[[ "$(cat "$work_dir/stderr")" == "pctune: the terminal belongs to another job, and nothing can bring this one to the foreground" ]] ||
    fail "orphaned: unexpected standard error"
pane_text | grep -q "^before pctune" || fail "orphaned: the screen was cleared"

# Stopped at the directory prompt, then continued in the background with bg:
# it stops again, the screen left to the shell.
stopped_again_in_the_background() {
    start_shell
    shell "$(printf %q "$PCTUNE")"
    to_directory_prompt
    kill -s TSTP "$(pgrep -P "$(pane_format '#{pane_pid}')")"
    wait_until "the job to stop" job_stopped
    # Still stopped from before until bg has sent it on: the shell says when.
    shell 'clear; bg; echo "sent on"'
    wait_until "bg" eval 'pane_text | grep -q "^sent on"'
    wait_until "the job to stop again" job_stopped
    pane_lacks "$path_prompt" || fail "continued in the background: the program drew its screen"
}

stopped_again_in_the_background
killed_from_the_background "continued in the background"

# Brought to the foreground after that, it takes the terminal and goes on.
stopped_again_in_the_background
shell 'fg'
wait_until "the directory prompt drawn again" shows_prompt "$path_prompt" 80
send_keys Enter
wait_until "the file prompt" shows_prompt "$file_prompt" 80
send_keys Enter
wait_until "the shell after the run" eval 'pane_text | grep -qx "[$]"'
shell 'echo "status=$?"'
wait_until "the status" eval 'pane_text | grep -q "^status="'
pane_text | grep -q "^status=0$" || fail "brought back: exit status $(pane_text | grep '^status=')"
echo "PASS"
