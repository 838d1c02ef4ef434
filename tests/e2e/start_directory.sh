#!/usr/bin/env bash
# The directory pctune is started in is drive C:. Deleted before the start,
# it is refused with one line on standard error and status 1, the terminal
# untouched; a path longer than the host's path limit is no drive's
# concern, since the drive is held by a descriptor.
#
# usage: start_directory.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# Each start empties the work directory: these live beside it.
files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT

deleted_line="pctune: the directory it was started in has been deleted"

# --- Without a terminal: nothing on standard output, the line on standard error.
mkdir "$files/gone"
(cd "$files/gone" && rmdir "$files/gone" && printf 'x\r\r' | setsid -w "$PCTUNE" > "$files/out" 2> "$files/err")
status=$?
[[ $status == 1 ]] || fail "deleted, no terminal: exit status $status, expected 1"
[[ "$(cat "$files/err")" == "$deleted_line" ]] || fail "deleted, no terminal: standard error is '$(cat "$files/err")'"
[[ ! -s "$files/out" ]] || fail "deleted, no terminal: something on standard output"

# --- On a terminal: pctune started through a script that first removes the
# directory it is in.
cat > "$files/in_deleted.sh" <<'EOF'
mkdir gone && cd gone && rmdir ../gone && exec "$REAL_PCTUNE"
EOF
real_pctune=$PCTUNE
PCTUNE="$files/in_deleted.sh"
chmod +x "$PCTUNE"
start_pctune 80 25 REAL_PCTUNE="$real_pctune"
expect_exit 1
[[ "$(cat "$work_dir/stderr")" == "$deleted_line" ]] || fail "deleted: standard error is '$(cat "$work_dir/stderr")'"
wait_until "deleted: the terminal untouched" shell_text_on_top
pane_lacks "Проверяется" || fail "deleted: the program ran"
PCTUNE=$real_pctune

# --- A start directory whose path is far beyond PATH_MAX (4096 bytes): it is
# listed, and a tune in it and one in a directory below it play.
deep="$files/deep"
mkdir "$deep"
cd "$deep" || exit 1
long_name=$(printf 'd%.0s' {1..200})
for ((level = 0; level < 25; level++)); do
    mkdir "$long_name" && cd "$long_name" || fail "cannot make level $level of the deep directory"
done
((${#PWD} > 4096)) || fail "the deep directory's path is only ${#PWD} bytes"
printf 'var:\r\nA = 1355\r\nmusic:\r\n0,A\r\n' > SONG.TXT
mkdir Sub
cp SONG.TXT Sub/TUNE.TXT
# A key, the listing of *.TXT, on; SONG.TXT (stopped by the next byte,
# which it takes); the listing of SUB\, on; SUB\TUNE.TXT; then the end.
printf 'x*.TXT\r\rsong.txt\rxsub\\\r\rsub\\tune.txt\rx\r\r' | setsid -w "$PCTUNE" > "$files/out" 2> "$files/err"
status=$?
cd "$files" || exit 1
text=$(iconv -f CP866 -t UTF-8 "$files/out" | tr -d '\r')
[[ $status == 0 ]] || fail "deep: exit status $status; output: $text"
[[ ! -s "$files/err" ]] || fail "deep: standard error: $(cat "$files/err")"
for expected in "SONG    .TXT" "TUNE    .TXT" " Bytes free"; do
    [[ "$text" == *"$expected"* ]] || fail "deep: the output lacks '$expected': $text"
done
[[ "$text" != *"Ошибка"* ]] || fail "deep: an error: $text"
ended=$(grep -c "Подача звука окончена." <<< "$text")
((ended == 2)) || fail "deep: $ended tunes played, expected 2: $text"
echo "PASS"
