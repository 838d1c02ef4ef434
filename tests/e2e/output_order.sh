#!/usr/bin/env bash
# Standard output redirected while the screen is the terminal, with keys
# typed ahead so that pctune never waits between a prompt and the echo of
# its answer: what goes to standard output and what the screen shows still
# leave pctune in the order they were made (so that a terminal they share,
# as under `pctune | cat`, gets them in that order). Told by the order of
# the write calls, which strace records.
#
# usage: output_order.sh PCTUNE
REAL_PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1
command -v strace > /dev/null 2>&1 || { echo "strace is not installed: skipped"; exit 77; }

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT
trace="$files/trace"
# (The leak checker of a sanitizer build cannot run under strace.)
printf '#!/bin/sh\nexport ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\nexec strace -qq -s 4096 -e trace=write -o %q %q "$@"\n' \
    "$trace" "$REAL_PCTUNE" > "$files/traced"
chmod +x "$files/traced"
PCTUNE="$files/traced"

stdout_file="$files/out"
start_pctune 80 25
mkdir "$work_dir/drive/SUB"
wait_until "the check's text in the file" grep -qs "PC-" "$files/out"
# All at once: the key for the check, a directory, Enter at both prompts.
send_keys -l xsub
send_keys Enter Enter Enter
expect_exit 0

# The write calls in order: to 1 (standard output), or to the terminal.
mapfile -t writes < <(grep -o '^write([0-9]*, ".*' "$trace")
prompt=-1 echo=-1 last_output=-1
for i in "${!writes[@]}"; do
    line=${writes[i]}
    if [[ "$line" == 'write(1,'* ]]; then
        ((prompt < 0)) && [[ "$line" == *'<Enter> - '* ]] && prompt=$i
        last_output=$i
    elif [[ "$line" != 'write(2,'* && "$line" == *sub* ]]; then
        ((echo < 0)) && echo=$i
    fi
done
((prompt >= 0 && echo >= 0)) || fail "no prompt ($prompt) or no echo ($echo) among the writes: $(cat "$trace")"
((prompt < echo)) || fail "the echo of the answer left before its prompt: $(cat "$trace")"
((echo < last_output)) || fail "the output after the answer left before its echo: $(cat "$trace")"
echo "PASS"
