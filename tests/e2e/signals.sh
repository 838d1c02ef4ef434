#!/usr/bin/env bash
# Signals at the directory prompt, with text typed: each way of ending the
# run gives the terminal back as it was (settings, a visible cursor, the
# last screen) with the right exit status; a stop gives it back while
# stopped and takes it again after; a resize draws the screen anew with the
# text mode unchanged.
#
# usage: signals.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# pctune at the directory prompt of an 80 x 25 pane with "abc" typed.
at_prompt() {
    start_pctune 80 25
    to_directory_prompt
    send_keys -l abc
    wait_until "the typed text" shows_prompt "${path_prompt}abc" 80
    typed_row=$prompt_row
}

# The screen is still there, and the shell's cursor, shown, is on the row
# below the typed text.
left_below_prompt() {
    shows_wrapped "${path_prompt}abc" 80 || fail "$1: the last screen is gone"
    wait_until "$1: the cursor below the prompt" cursor_is $((typed_row + 1)) 1 1
}

for ending in TERM:15 HUP:1 INT:2 QUIT:3; do
    name=${ending%:*}
    at_prompt
    kill -s "$name" "$(pctune_pid)"
    expect_exit $((128 + ${ending#*:}))
    left_below_prompt "SIG$name"
    [[ ! -s "$work_dir/stderr" ]] || fail "SIG$name: something on standard error"
done

# A fault: the terminal comes back before the process dies. (A sanitizer
# build reports a SIGSEGV itself and exits with 1.)
for fault in ABRT:134 SEGV:'139|1'; do
    at_prompt
    kill -s "${fault%:*}" "$(pctune_pid)"
    expect_exit "${fault#*:}"
    wait_until "SIG${fault%:*}: the cursor shown" cursor_shown 1
    shows_wrapped "${path_prompt}abc" 80 || fail "SIG${fault%:*}: the last screen is gone"
done

# Stopped: the terminal is the shell's while pctune waits; brought back
# with fg, it draws the screen again over whatever came meanwhile, and the
# run goes on.
at_prompt
kill -s TSTP "$(pctune_pid)"
wait_until "pctune to stop" stopped
[[ "$(pane_settings)" == "$(cat "$work_dir/stty.before")" ]] || fail "stopped: the terminal keeps pctune's settings"
# (What pctune wrote before it stopped may reach the pane a little later.)
wait_until "stopped: the cursor shown below the prompt" cursor_is $((typed_row + 1)) 1 1
garble "stray text while stopped"
continue_pctune
wait_until "the screen drawn again" eval \
    'pane_lacks "stray text" && shows_prompt "${path_prompt}abc" 80 && ((prompt_row == typed_row))'
send_keys BSpace BSpace BSpace Enter
wait_until "the file name prompt" shows_prompt "$file_prompt" 80
send_keys Enter
expect_exit 0

# Resized, larger and then smaller than at the start: drawn again, and
# the text still wraps at the 80 columns of the start.
at_prompt
garble "stray text before the resize"
tmux -S "$socket" resize-window -t e2e -x 100 -y 30
wait_until "the screen drawn again" eval 'pane_lacks "stray text" && shows_prompt "${path_prompt}abc" 80'
long=$(printf '%s' {a..z}{0..1})
send_keys -l "$long"
wait_until "the long text" shows_prompt "${path_prompt}abc$long" 80
garble "stray text before the second resize"
tmux -S "$socket" resize-window -t e2e -x 80 -y 25
wait_until "the screen drawn again" eval 'pane_lacks "stray text" && shows_prompt "${path_prompt}abc$long" 80'
kill -s TERM "$(pctune_pid)"
expect_exit 143
echo "PASS"
