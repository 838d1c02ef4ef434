#!/usr/bin/env bash
# Redirected output that cannot be written ends the run: a full disk with a
# line on standard error and status 1, a reader that has gone as SIGPIPE
# would end it (141, nothing said); with a terminal, the terminal is given
# back as it was.
#
# usage: write_errors.sh PCTUNE
PCTUNE=$(realpath "$1")
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT
full_line="pctune: cannot write to standard output: No space left on device"

# Without a terminal: keys for the whole dialogue, the output nowhere.
# OUTPUT is full (/dev/full) or gone (a pipe whose reader closed first).
mkdir "$files/drive"
printf 'x\r\r' > "$files/keys"
for case in "full:1:$full_line" "gone:141:"; do
    IFS=: read -r output status expected <<<"$case"
    got=$(cd "$files/drive" && python3 - "$PCTUNE" "$files/keys" "$output" 2> "$files/err" <<'PY'
import os, subprocess, sys
pctune, keys, output = sys.argv[1:]
if output == "full":
    out = os.open("/dev/full", os.O_WRONLY)
else:
    reader, out = os.pipe()
    os.close(reader)
with open(keys, "rb") as keys_file:
    print(subprocess.call([pctune], stdin=keys_file, stdout=out, start_new_session=True))
PY
)
    [[ "$got" == "$status" ]] || fail "$output: exit status $got, expected $status"
    [[ "$(cat "$files/err")" == "$expected" ]] || fail "$output: standard error is '$(cat "$files/err")'"
done

# On a terminal, output to a full disk: it ends at the first write, before
# any key, with the terminal as it was.
stdout_file=/dev/full
start_pctune 80 25
expect_exit 1
[[ "$(cat "$work_dir/stderr")" == "$full_line" ]] || fail "full: unexpected standard error"

# ... and into a pipe whose reader has opened it and gone. The open for
# pctune's output waits for the reader; pctune itself starts only once the
# reader has closed the pipe again, so that its first write finds it gone.
mkfifo "$files/fifo"
(exec 3< "$files/fifo"; exec 3<&-; : > "$files/reader_gone") &
printf '#!/bin/sh\nuntil [ -e "$READER_GONE" ]; do sleep 0.05; done\nexec "$REAL_PCTUNE"\n' > "$files/after_reader"
chmod +x "$files/after_reader"
stdout_file=$files/fifo
real_pctune=$PCTUNE
PCTUNE=$files/after_reader
start_pctune 80 25 REAL_PCTUNE="$real_pctune" READER_GONE="$files/reader_gone"
PCTUNE=$real_pctune
expect_exit 141
[[ ! -s "$work_dir/stderr" ]] || fail "gone: something on standard error"
wait
echo "PASS"
