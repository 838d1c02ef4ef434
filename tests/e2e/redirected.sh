#!/usr/bin/env bash
# One standard stream redirected, the other still the terminal: the console
# stays on the terminal, and the redirected side carries the dialogue.
#
# usage: redirected.sh PCTUNE
PCTUNE=$1
source "$(dirname "$0")/tmux_session.sh"

# Each start empties the work directory: the files live beside it.
files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT

# Keys from a file: a key for the check, then Enter at both prompts; the
# screen still shows everything (the empty drive's listing is its header
# alone), and the end of the input ends nothing early.
printf 'x\r\r' > "$files/keys"
stdin_file="$files/keys"
start_pctune 80 25
expect_exit 0
# (What pctune wrote before it ended may reach the pane a little later.)
wait_until "the prompts on the screen" rows_are 1 'C:\' "${path_prompt% }" "${file_prompt% }"

# Output into a file: the screen stays empty, keys come from the terminal,
# and the file holds the dialogue in code page 866.
stdin_file=
stdout_file="$files/out"
start_pctune 80 25
wait_until "the check's text in the file" grep -q "$(printf 'PC-')" "$files/out"
send_keys -l x
wait_until "the directory prompt in the file" eval \
    '[[ "$(iconv -f CP866 -t UTF-8 "$files/out")" == *"$path_prompt" ]]'
send_keys Enter
wait_until "the file prompt in the file" eval \
    '[[ "$(iconv -f CP866 -t UTF-8 "$files/out")" == *"$file_prompt" ]]'
send_keys Enter
expect_exit 0
text=$(iconv -f CP866 -t UTF-8 "$files/out")
[[ "$text" == "Проверяется PC-динамик ЭВМ..."$'\r\n'* ]] || fail "the file does not start with the check"
pane_lacks "Проверяется" || fail "the check went to the screen too"
echo "PASS"
