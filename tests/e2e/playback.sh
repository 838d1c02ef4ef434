#!/usr/bin/env bash
# A music file played on a terminal of COLUMNS x 25: the player's lines, the
# status rows redrawn in place while the tune sounds, a key that stops it,
# the directory prompt after it, and the end. Then, with standard output
# redirected into a file, a short tune played to its end.
#
# usage: playback.sh PCTUNE COLUMNS
PCTUNE=$1
columns=$2
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT

# music_file FILE LINE...: a music file with A = 1355 and these music lines.
music_file() {
    local file=$1
    shift
    { printf 'var:\r\nA = 1355\r\nmusic:\r\n'; printf '%s\r\n' "$@"; } > "$file"
}

# The speaker check says whether a sound device answered: with one, a
# sounding token shows its frequency, note and octave; without, "Звука нет.".
status_shown() {
    shows_status_1355 || shows_rows "Звука нет." "" "" || return 1
    status_row=$found_row
}

# --- On the terminal: a tune of about a minute, stopped by a key.
start_pctune "$columns" 25
# A key is needed before the directory is listed, so the file is in time.
music_file "$work_dir/drive/SONG.TXT" $(for ((i = 0; i < 8; i++)); do printf 'A,%.0s' {1..127}; echo A; done)
wait_until "the speaker check" eval 'pane_text | grep -q "Нажмите"'
send_keys -l x
wait_until "the directory prompt" shows_prompt "$path_prompt" "$columns"
send_keys Enter
wait_until "the file prompt" shows_prompt "$file_prompt" "$columns"
send_keys -l song.txt
send_keys Enter

wait_until "the status rows" status_shown
first_status_row=$status_row
preparation=()
for line in "Настраивается PC-динамик для подачи звука... Готово." "Начинается воспроизведение звука."; do
    wrap_text "$line" "$columns"
    preparation+=("${wrapped[@]}")
done
rows_are $((first_status_row - ${#preparation[@]})) "${preparation[@]}" ||
    fail "the preparation lines are not right above the status rows"
# Redrawn in place for a while: the rows neither move nor scroll the screen.
sleep 1
status_shown && ((status_row == first_status_row)) || fail "the status rows moved from row $first_status_row"
rows_are $((first_status_row - ${#preparation[@]})) "${preparation[@]}" || fail "the screen scrolled"
[[ "$(pane_format '#{cursor_flag}')" == 0 ]] || fail "the cursor shows during playback"

send_keys -l q
wait_until "the end of playback" rows_are $((first_status_row + 1)) "Подача звука окончена."
wait_until "the directory prompt after playback" shows_prompt "$path_prompt" "$columns"
((prompt_row == first_status_row + 3)) || fail "the directory prompt is on row $prompt_row"
send_keys Enter
wait_until "the file prompt after playback" shows_prompt "$file_prompt" "$columns"
send_keys Enter
expect_exit 0
pane_lacks "Ошибка" || fail "an error was reported"

# --- Output into a file: the tune plays to its end, as on the screen.
stdout_file="$files/out"
start_pctune "$columns" 25
music_file "$work_dir/drive/SONG.TXT" "A,A,0,A"
wait_until "the check's text in the file" grep -q "PC-" "$files/out"
send_keys -l x
wait_until "the directory prompt in the file" eval \
    '[[ "$(iconv -f CP866 -t UTF-8 "$files/out")" == *"$path_prompt" ]]'
send_keys Enter
send_keys -l song.txt
send_keys Enter
wait_until "the end of the tune in the file" eval \
    '[[ "$(iconv -f CP866 -t UTF-8 "$files/out")" == *"Подача звука окончена.          "$'\''\r\n\r\n'\''"$path_prompt" ]]'
send_keys Enter
send_keys Enter
expect_exit 0
text=$(iconv -f CP866 -t UTF-8 "$files/out")
[[ "$text" != *"Ошибка"* ]] || fail "an error was reported in the file"
[[ "$text" == *"Начинается воспроизведение звука."$'\r\n'* ]] || fail "the player's lines are missing"
echo "PASS"
