#!/usr/bin/env bash
# pctune on a terminal of COLUMNS x ROWS under the locale LOCALE: the
# speaker check, a key, typing at the directory prompt until the screen
# is used down to its last lines, both prompts answered with Enter, and the
# terminal given back as it was, with the last screen still on it.
#
# usage: dialogue.sh PCTUNE COLUMNS ROWS LOCALE
PCTUNE=$1
columns=$2
rows=$3
locale=$4
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

start_pctune "$columns" "$rows" LC_ALL="$locale" LANG= LC_CTYPE=

# The check's lines from the top of a cleared screen, each wrapped at the
# right edge. Whether a speaker is found depends on the machine's sound.
check_shown() {
    local found expected line
    for found in "не обнаружен." "обнаружен."; do
        expected=()
        for line in "Проверяется PC-динамик ЭВМ..." "Встроенный PC-динамик $found" "" \
            "Нажмите симольную клавишу для продолжения..."; do
            wrap_text "$line" "$columns"
            expected+=("${wrapped[@]}")
        done
        rows_are 1 "${expected[@]}" && return 0
    done
    return 1
}
wait_until "the speaker check" check_shown
pane_lacks "shell before pctune" || fail "the shell's text is still on the screen"
[[ "$(pane_format '#{alternate_on}')" == 0 ]] || fail "pctune switched to the alternate screen"
# While the program polls for a key the cursor is not shown.
wait_until "the cursor to hide" cursor_shown 0

send_keys -l x
wait_until "the directory prompt" shows_prompt "$path_prompt" "$columns"
pane_lacks "Проверяется" || fail "the screen was not cleared"

# Typed UTF-8 becomes code page 866 and shows again as the same letters,
# across the whole width of the terminal; Backspace (DEL from the
# terminal) takes them back.
typed="ёЁрЯ$(printf '%s' {0..9}{a..i})"
send_keys -l "$typed"
wait_until "the typed text" shows_wrapped "$path_prompt$typed" "$columns"
send_keys -N ${#typed} BSpace
wait_until "the typed text to go" shows_prompt "$path_prompt" "$columns"

# Paths to list, one after the other, until the prompts have come down to
# the last lines of the print window: rows beyond what a default terminal
# size would have, or scrolling on a 25-row screen.
lowest=$((rows - 1 < 30 ? rows - 1 : 30))
for ((round = 1; prompt_row + ${#path_prompt} / columns < lowest; round++)); do
    ((round <= 40)) || fail "the prompts do not come down the screen"
    send_keys -l "x$round"
    wait_until "path x$round" shows_wrapped "${path_prompt}x$round" "$columns"
    send_keys Enter
    # (The screen may scroll meanwhile: find both again each time.)
    wait_until "the prompt after x$round" eval \
        'shows_wrapped "${path_prompt}x$round" "$columns" && entered_row=$found_row &&
         shows_prompt "$path_prompt" "$columns" && ((prompt_row > entered_row))'
done

send_keys Enter
wait_until "the file name prompt" shows_prompt "$file_prompt" "$columns"
send_keys Enter
expect_exit 0

# The last screen stays, and the shell goes on below the last prompt with
# its cursor shown.
shows_wrapped "$file_prompt" "$columns" || fail "the last screen is gone"
after_prompt=$((found_row + ${#file_prompt} / columns + 1))
wait_until "the cursor below the last prompt" cursor_is "$after_prompt" 1 1
[[ "$(pane_format '#{alternate_on}')" == 0 ]] || fail "the alternate screen is on after the run"
echo "PASS"
