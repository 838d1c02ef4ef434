#!/usr/bin/env bash
# pctune-play on a terminal: at 40 columns Ctrl-C leaves no trace of the
# progress line; a key stops playing, even a list played without end, with
# status 0 and the terminal's settings as they were; --quiet shows nothing.
#
# usage: play_terminal.sh PCTUNE_PLAY TUNES_DIR
PLAY=$1
TUNES=$2
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1
work=$work_dir

pane() { pane_text; }
shows_progress() { pane | grep -q ' / '; }
ended() { [[ -s $work/status ]]; }

# start COLUMNS ARGUMENTS...: pctune-play, through the null device, in a
# fresh pane of that width; its status and the terminal's settings before
# and after land in the work folder.
start() {
    local columns=$1
    shift
    tmux -S "$socket" kill-server > /dev/null 2>&1
    rm -f "$work"/status "$work"/stty.*
    pane_started=1
    tmux -S "$socket" -f /dev/null new-session -d -s e2e -x "$columns" -y 5 \
        "stty -g > $work/stty.before; $(printf '%q ' "$PLAY" -D null "$@") 2>&1; echo \$? > $work/status.new;
         mv $work/status.new $work/status; stty -g > $work/stty.after; exec sleep 600" ||
        fail "tmux could not start a session"
}

# The terminal's own echo of Ctrl-C comes after the line: with the line
# as wide as the terminal it would wrap, and the line could not be taken
# away.
start 40 "$TUNES/elka.txt"
wait_until "the progress line" shows_progress
line=$(pane | grep -m1 ' / ')
((${#line} <= 37)) || fail "the line takes ${#line} of 40 columns: $line"
tmux -S "$socket" send-keys -t e2e C-c
wait_until "pctune-play to end on Ctrl-C" ended
[[ $(cat "$work/status") == 130 ]] || fail "Ctrl-C ended it with $(cat "$work/status")"
[[ -z $(pane | tr -d ' \n') ]] || fail "the terminal was not left clean"

# A key ends a list played without end; it is not echoed, and the
# terminal is given back as it was.
# 30 ticks, 1.6 s: long enough for the line to be seen.
printf 'var:\r\nA=1355\r\nmusic:\r\nA,A,A,A,A,A,A,A,A,A,0,0,0,0,0,A,A,A,A,A,A,A,A,A,A,0,0,0,0,0\r\n' > "$work/short.txt"
start 80 --repeat 0 "$work/short.txt" "$work/short.txt"
wait_until "the progress line" shows_progress
sleep 1
tmux -S "$socket" send-keys -t e2e x
wait_until "pctune-play to end at a key" ended
[[ $(cat "$work/status") == 0 ]] || fail "a key ended it with $(cat "$work/status")"
wait_until "the terminal's settings" test -s "$work/stty.after"
cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's settings were not given back"
[[ -z $(pane | tr -d ' \n') ]] || fail "the key or the line was left on the terminal"

# --quiet: no line at all.
start 80 -q --repeat 0 "$work/short.txt"
sleep 1.5
[[ -z $(pane | tr -d ' \n') ]] || fail "--quiet showed something"
ended && fail "--repeat 0 ended on its own"
tmux -S "$socket" send-keys -t e2e C-c
wait_until "pctune-play to end on Ctrl-C" ended
[[ $(cat "$work/status") == 130 ]] || fail "Ctrl-C ended it with $(cat "$work/status")"
echo "PASS"
