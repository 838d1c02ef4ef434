#!/usr/bin/env bash
# A terminal below 40 x 25 gets a line on standard error naming its size
# and what is needed, a second saying how much larger to make it, and
# status 1, and is left exactly as it was: its text and its settings.
# (pctune first asks it to grow, which tmux ignores.)
#
# usage: too_small.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# Each size with the second line, which says how much larger to make it.
tmux_row="(in tmux, 'tmux set -g status off' frees a row)"
cases=(
    "30x25:make the window 10 columns wider"
    "39x25:make the window a column wider"
    "80x24:make the window a row taller $tmux_row"
    "80x21:make the window 4 rows taller $tmux_row"
    "39x24:make the window a column wider and a row taller $tmux_row"
    "39x80:make the window a column wider"
)
for case in "${cases[@]}"; do
    size=${case%%:*}
    start_pctune "${size%x*}" "${size#*x}"
    expect_exit 1
    expected="pctune: the terminal is ${size%x*}×${size#*x}; it needs at least 40 columns and 25 rows"$'
'"${case#*:}"
    [[ "$(cat "$work_dir/stderr")" == "$expected" ]] ||
        fail "$size: unexpected standard error: $(cat "$work_dir/stderr")"
    wait_until "$size: the terminal untouched" shell_text_on_top
    pane_lacks "Проверяется" || fail "$size: the program ran"
done
echo "PASS"
