#!/usr/bin/env bash
# A terminal below 40 x 25 gets one line on standard error, naming its size
# and what is needed, and status 1, and is left exactly as it was: its text
# and its settings. (pctune first asks it to grow, which tmux ignores.)
#
# usage: too_small.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

for size in 30x25 39x25 80x24 39x80; do
    start_pctune "${size%x*}" "${size#*x}"
    expect_exit 1
    [[ "$(cat "$work_dir/stderr")" == "pctune: the terminal is ${size%x*}×${size#*x}; it needs at least 40 columns and 25 rows" ]] ||
        fail "$size: unexpected standard error"
    wait_until "$size: the terminal untouched" shell_text_on_top
    pane_lacks "Проверяется" || fail "$size: the program ran"
done
echo "PASS"
