#!/usr/bin/env bash
# pctune-import as a user runs it: a ringtone made into a music file beside
# it or on standard output, an existing file kept, a bad input reported
# with its place and status 1 and no file left, usage faults with status 2;
# standard input as INPUT; inputs without end refused at 64 MB in bounded
# time; a file size limit said, the existing output kept.
# (The round trip through pctune's player runs in tests/import.)
#
# usage: import.sh PCTUNE_IMPORT
set -u
IMPORT=$1
export LC_ALL=C.UTF-8
work_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-import.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work_dir"/out "$work_dir"/err; do [[ -f $f ]] && { echo "--- $f:"; cat -A "$f"; }; done
    exit 1
}
cd "$work_dir" || exit 1

# Half a second of notes, with a repeated one.
printf 'Short:d=8,o=5,b=240:c,c,e,g\n' > short.rtttl
"$IMPORT" short.rtttl 2> err || fail "import status $?"
[[ ! -s err ]] || fail "something on standard error"
[[ -f short.txt ]] || fail "no short.txt beside the input"
[[ "$(head -n 1 short.txt)" == $'var:\r' ]] || fail "short.txt does not start with var: and CR LF"
grep -q $'^P,Do3' short.txt || fail "the music does not start with a one-tick rest"
[[ $(grep -c $'\r$' short.txt) == $(wc -l < short.txt) ]] || fail "a line without CR LF"
[[ $(find . -name '.short*' | wc -l) == 0 ]] || fail "a temporary file is left"

# Standard output, and an existing file kept without --force.
"$IMPORT" short.rtttl - > out 2> err || fail "import to standard output status $?"
cmp -s out short.txt || fail "standard output differs from the file"
if [[ -w /dev/full ]]; then
    "$IMPORT" short.rtttl - > /dev/full 2> err
    [[ $? == 1 ]] || fail "a full standard output did not end with status 1"
    grep -qF "standard output cannot be written" err || fail "no message for the full standard output"
fi
"$IMPORT" short.rtttl 2> err
[[ $? == 1 ]] || fail "an existing output was not refused"
grep -qF "short.txt: exists already (--force replaces it)" err || fail "no message for the existing output"

# A bad input: its place, status 1, no file.
printf 'O3 C D\nE Q\n' > bad.mml
"$IMPORT" bad.mml 2> err
[[ $? == 1 ]] || fail "a bad input did not end with status 1"
[[ "$(cat err)" == "bad.mml:2:3: unknown command 'Q'" ]] || fail "the message is not the place and the fault"
[[ ! -e bad.txt ]] || fail "a file was written for a bad input"
[[ $(find . -name '.bad*' | wc -l) == 0 ]] || fail "a temporary file is left"

# Standard input: its music on standard output, its faults under its name.
printf 'Short:d=8,o=5,b=240:c,c,e,g\n' | "$IMPORT" - > out 2> err || fail "import of standard input status $?"
cmp -s out short.txt || fail "standard input's music differs from the file's"
"$IMPORT" - < bad.mml > out 2> err
[[ $? == 1 ]] || fail "a bad standard input did not end with status 1"
[[ "$(cat err)" == "standard input:2:3: (read as MML) unknown command 'Q'" ]] || fail "standard input's fault is not said"

# Inputs without end: each refused once 64 MB are read, within the wait.
too_large="larger than 64 MB, more than any tune: not read"
timeout 120 "$IMPORT" /dev/zero out.txt > out 2> err
[[ $? == 1 ]] || fail "/dev/zero did not end with status 1"
[[ "$(cat err)" == "pctune-import: /dev/zero: $too_large" ]] || fail "/dev/zero is not refused for its size"
timeout 120 "$IMPORT" - out.txt < /dev/urandom > out 2> err
[[ $? == 1 ]] || fail "/dev/urandom on standard input did not end with status 1"
[[ "$(cat err)" == "pctune-import: standard input: $too_large" ]] || fail "standard input is not refused for its size"
mkfifo endless
yes > endless 2> /dev/null &
feeder=$!
timeout 120 "$IMPORT" endless out.txt > out 2> err
status=$?
kill "$feeder" 2> /dev/null
wait "$feeder" 2> /dev/null
[[ $status == 1 ]] || fail "a FIFO fed by yes did not end with status 1 (status $status)"
[[ "$(cat err)" == "pctune-import: endless: $too_large" ]] || fail "the FIFO is not refused for its size"
[[ ! -e out.txt ]] || fail "a file was written for an input without end"

# The file size limit (1 KiB blocks) reached while writing: said, status 1,
# the existing output as it was and no temporary file.
{
    printf 'Long:d=8,o=5,b=240:'
    for ((k = 0; k < 150; k++)); do printf 'c,d,e,'; done
    printf 'f\n'
} > long.rtttl
printf 'mine\n' > keep.txt
(ulimit -f 1 && exec "$IMPORT" --force long.rtttl keep.txt) > out 2> err
[[ $? == 1 ]] || fail "the file size limit did not end with status 1"
[[ "$(cat err)" == "pctune-import: keep.txt: the file size limit was reached" ]] || fail "the file size limit is not said"
[[ "$(cat keep.txt)" == mine ]] || fail "the existing output was not kept"
[[ $(find . -name '.keep*' | wc -l) == 0 ]] || fail "a temporary file is left at the file size limit"
(ulimit -f 1 && exec "$IMPORT" long.rtttl - > long-out.txt) 2> err
[[ $? == 1 ]] || fail "the file size limit on standard output did not end with status 1"
[[ "$(cat err)" == "pctune-import: standard output cannot be written: the file size limit was reached" ]] ||
    fail "the file size limit on standard output is not said"

# Usage.
"$IMPORT" > out 2> err
[[ $? == 2 ]] || fail "no arguments did not end with status 2"
"$IMPORT" --nonsense short.rtttl > out 2> err
[[ $? == 2 ]] || fail "an unknown option did not end with status 2"
[[ "$(head -n 1 err)" == "pctune-import: unknown option --nonsense" ]] || fail "the unknown option is not named"
"$IMPORT" --tempo nan short.rtttl > out 2> err
[[ $? == 2 ]] || fail "--tempo nan did not end with status 2"
[[ "$(head -n 1 err)" == "pctune-import: --tempo: 'nan' is not a number" ]] || fail "--tempo nan is not said"
"$IMPORT" --help > out 2> err || fail "--help status $?"
grep -q "Usage: pctune-import" out || fail "--help shows no usage"
echo "PASS"
