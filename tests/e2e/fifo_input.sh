#!/usr/bin/env bash
# Standard input from a pipe whose bytes come late, the screen on the
# terminal: every prompt shows before its answer is there, and a tune plays
# to its end while no byte comes, its status shown as it sounds.
#
# usage: fifo_input.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'exec 3>&-; cleanup; rm -rf "$files"' EXIT

# Held open for writing by this script (read-write, so that opening it
# waits for nobody): the input never ends early, and each answer is
# written only once its prompt is on the screen.
mkfifo "$files/keys"
exec 3<> "$files/keys"
stdin_file="$files/keys"
start_pctune 80 25
# A tune of a few seconds, a tone and a pause in turn.
{ printf 'var:\r\nA = 1355\r\nP = 0\r\nmusic:\r\n'; for ((i = 0; i < 4; i++)); do printf 'A,A,A,A,A,A,A,A,A,A,P,P,P,P,P,P,P,P,P,P\r\n'; done; } \
    > "$work_dir/drive/SONG.TXT"

wait_until "the key prompt" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
printf 'x' >&3
wait_until "the directory prompt" shows_wrapped "${path_prompt% }" 80
printf '\r' >&3
wait_until "the file prompt" shows_wrapped "${file_prompt% }" 80
printf 'song.txt\r' >&3
# Nothing more comes meanwhile: no key stops the tune, and none holds it.
wait_until "the status rows" eval 'shows_status_1355 || shows_rows "Звука нет."'
wait_until "the end of the tune" eval 'pane_text | grep -q "Подача звука окончена."'
wait_until "the directory prompt after the tune" eval '[[ $(pane_text | grep -c "^${path_prompt% }") == 2 ]]'
printf '\r\r' >&3
expect_exit 0
echo "PASS"
