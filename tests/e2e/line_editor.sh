#!/usr/bin/env bash
# The line editor on a real terminal: typing, editing with the arrow keys,
# Home, End, Ins and Del, a text running onto a second row, and Ctrl-C at
# the prompt, which ends the run after one more key with the terminal given
# back as it was.
#
# usage: line_editor.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

start=$((${#path_prompt} + 1))  # the column where the typed text starts

start_pctune 80 25
to_directory_prompt
row=$prompt_row

# shows_line TEXT COLUMN: the prompt and TEXT on the prompt's row, the
# cursor shown in COLUMN of it.
shows_line() { rows_are "$row" "$path_prompt$1" && cursor_is "$row" "$2" 1; }

send_keys -l abcdef
wait_until "the typed text" shows_line abcdef $((start + 6))
send_keys Left Left Left
wait_until "the cursor three to the left" shows_line abcdef $((start + 3))
send_keys -l X  # overwrites
wait_until "X over d" shows_line abcXef $((start + 4))
send_keys Home IC
send_keys -l Y  # inserts
wait_until "Y before a" shows_line YabcXef $((start + 1))
send_keys End Left DC
wait_until "f deleted" shows_line YabcXe $((start + 6))
send_keys Right Right BSpace
wait_until "a blank appended and taken back" shows_line YabcXe $((start + 7))  # (the pane drops trailing blanks)

# Past the right edge and back: the text runs onto the next row.
send_keys -l ёЁ0123456789012345678901234
wait_until "the second row" eval 'rows_are "$row" "${path_prompt}YabcXe ёЁ012345678901234567890" "1234" &&
    cursor_is $((row + 1)) 5 1'
send_keys C-Left Home C-Right
wait_until "the cursor on the second word" shows_line "YabcXe ёЁ012345678901234567890" $((start + 9))

send_keys C-c
wait_until "the break" rows_are "$row" "${path_prompt}YabcXe ёЁ012345678901234567890" "1234*Break*" \
    "Press any key to return to system"
finished && fail "the run ended before a key"
send_keys -l q
expect_exit 130
wait_until "the shell's cursor below the message" cursor_is $((row + 3)) 1 1
pane_lacks "Ошибка" || fail "a message of the program's own appeared"
[[ ! -s "$work_dir/stderr" ]] || fail "something on standard error"
echo "PASS"
