#!/usr/bin/env bash
# With neither standard input nor standard output a terminal, pctune needs
# no terminal at all (it runs without a controlling one here): keys come
# from standard input and the text goes to standard output, in code page
# 866 with CR LF line ends and no terminal control sequences.
#
# usage: no_console.sh PCTUNE
set -u
PCTUNE=$1
export LC_ALL=C.UTF-8
work_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- output:"; iconv -f CP866 -t UTF-8 "$work_dir/out" | cat -A
    echo "--- stderr:"; cat "$work_dir/err"
    exit 1
}

mkdir "$work_dir/drive"
cd "$work_dir/drive" || exit 1
# A key for the check, then Enter at both prompts.
printf 'x\r\r' | setsid -w "$PCTUNE" > "$work_dir/out" 2> "$work_dir/err"
status=$?
[[ $status == 0 ]] || fail "exit status $status"
[[ ! -s "$work_dir/err" ]] || fail "something on standard error"
grep -q $'\e' "$work_dir/out" && fail "terminal control sequences in the output"

mapfile -t lines < <(iconv -f CP866 -t UTF-8 "$work_dir/out")
# Whether a speaker is found depends on the machine's sound.
speaker="Встроенный PC-динамик обнаружен."
[[ "${lines[1]}" == "Встроенный PC-динамик не обнаружен."$'\r' ]] && speaker="Встроенный PC-динамик не обнаружен."
expected_start=("Проверяется PC-динамик ЭВМ..." "$speaker" "" \
    "Нажмите симольную клавишу для продолжения...")
for i in "${!expected_start[@]}"; do
    [[ "${lines[i]}" == "${expected_start[i]}"$'\r' ]] || fail "line $((i + 1)) is not '${expected_start[i]}'"
done
printf '%s\n' "${lines[@]}" | grep -qxF "Путь для просмотра (<Enter> - продолжить дальше)> "$'\r' ||
    fail "no directory prompt"
[[ "${lines[-1]}" == "Имя музыкального файла (<Enter> - выход)> "$'\r' ]] || fail "the file prompt is not last"
echo "PASS"
