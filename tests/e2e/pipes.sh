#!/usr/bin/env bash
# With both standard streams pipes and no terminal, as under another
# program that answers each prompt: everything written reaches the pipe
# before pctune waits, for a key or for a tick, so the status of a tune
# shows while it plays; a signal at a prompt loses nothing either.
#
# usage: pipes.sh PCTUNE
set -u
PCTUNE=$1
export LC_ALL=C.UTF-8
work_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e.XXXXXX")
pctune_pid=
cleanup() {
    exec 3>&-
    [[ -n "$pctune_pid" ]] && kill "$pctune_pid" 2>/dev/null
    rm -rf "$work_dir"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- output:"; iconv -f CP866 -t UTF-8 "$work_dir/out" | cat -A
    echo "--- stderr:"; cat "$work_dir/err"
    exit 1
}
text() { iconv -f CP866 -t UTF-8 "$work_dir/out"; }
# wait_until WHAT COMMAND...: gives the program 20 s, however busy the machine.
wait_until() {
    local what=$1
    shift
    for ((i = 0; i < 400; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    fail "timed out waiting for $what"
}
ends_with() { [[ "$(text)" == *"$1" ]]; }

path_prompt="Путь для просмотра (<Enter> - продолжить дальше)> "
file_prompt="Имя музыкального файла (<Enter> - выход)> "
mkdir "$work_dir/drive"
# A sound device that plays into nothing: the speaker is there.
printf 'pcm.!default {\n    type null\n}\n' > "$work_dir/asound.conf"
# A tune of about five seconds.
{ printf 'var:\r\nA=1355\r\nP=0\r\nmusic:\r\n'; for ((i = 0; i < 10; i++)); do printf 'A,A,A,A,A,A,A,A,P,P\r\n'; done; } \
    > "$work_dir/drive/SONG.TXT"

# Held open read-write by this script: the input never ends early.
mkfifo "$work_dir/keys" "$work_dir/screen"
exec 3<> "$work_dir/keys"
(cd "$work_dir/drive" && ALSA_CONFIG_PATH="$work_dir/asound.conf" exec setsid "$PCTUNE" \
    < "$work_dir/keys" > "$work_dir/screen" 2> "$work_dir/err") &
pctune_pid=$!
cat "$work_dir/screen" > "$work_dir/out" &

wait_until "the key prompt" ends_with $'Нажмите симольную клавишу для продолжения...\r'  # (the line feed is cut off)
text | grep -q "Встроенный PC-динамик обнаружен." || fail "the speaker was not found"
printf 'x' >&3
wait_until "the directory prompt" ends_with "$path_prompt"
printf '\r' >&3
wait_until "the file prompt" ends_with "$file_prompt"
printf 'song.txt\r' >&3
wait_until "the status while the tune plays" eval 'text | grep -q "Частота волны: 881 Гц."'
text | grep -q "Подача звука окончена." && fail "the status came only with the end of the tune"
wait_until "the directory prompt after the tune" eval '[[ $(text | grep -c "^${path_prompt% }") == 2 ]]'
ends_with "$path_prompt" || fail "more output after the prompt"

# Ended by a signal at the prompt: the run ends as it would, all output kept.
kill -TERM "$pctune_pid"
wait "$pctune_pid"
status=$?
pctune_pid=
[[ $status == 143 ]] || fail "exit status $status after SIGTERM"
wait
ends_with "$path_prompt" || fail "the output does not end with the prompt"
[[ ! -s "$work_dir/err" ]] || fail "something on standard error"
echo "PASS"
