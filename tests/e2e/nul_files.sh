#!/usr/bin/env bash
# A music file with gigabytes of NULs in it (sparse: a hole of 4 GB) gets
# the message its bytes call for, NULs dropped as ever, without the NULs
# being read from the host 512 bytes at a time: the host is asked a few
# hundred times, not eight million. Redirected, without a terminal.
#
# usage: nul_files.sh PCTUNE
set -u
PCTUNE=$(realpath "$1")
export LC_ALL=C.UTF-8
command -v strace > /dev/null 2>&1 || { echo "strace is not installed: skipped"; exit 77; }
work_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- output:"; iconv -f CP866 -t UTF-8 "$work_dir/out" | tail -5 | cat -A
    echo "--- stderr:"; cat "$work_dir/err"
    exit 1
}
# The leak checker of a sanitizer build cannot run under strace.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
# Reading 8 million blocks would take far longer; a run that ends at all
# within this has not.
bound=240
# Host reads the whole run may make: the drive's, a few hundred, and the
# sound library's configuration.
most_reads=20000

mkdir "$work_dir/drive"
cd "$work_dir/drive" || exit 1
# BEFORE|AFTER|MESSAGE: the text around the hole, and the message the run
# must show. NULs are dropped, so the hole adds nothing to a line.
for case in '||Ошибка в формате файла.' 'var:\r\n||Ошибка в команде.' \
    '|var:\r\nmusic:\r\n|Подача звука окончена.' 'var:\r\nmusic:\r\n||Ошибка в команде.'; do
    IFS='|' read -r before after message <<<"$case"
    printf "$before" > Z.TXT
    truncate -s +4G Z.TXT || { echo "no file of 4 GB can be made here: skipped"; exit 77; }
    printf "$after" >> Z.TXT
    printf 'x\rZ.TXT\r' > "$work_dir/keys"
    timeout "$bound" strace -qq -f -e trace=read,pread64 -o "$work_dir/reads" \
        "$PCTUNE" < "$work_dir/keys" > "$work_dir/out" 2> "$work_dir/err"
    status=$?
    [[ $status == 0 ]] || fail "'$before' '$after': exit status $status"
    # Lines as shown: without the CR, nor the blanks that erase longer texts.
    iconv -f CP866 -t UTF-8 "$work_dir/out" | tr -d '\r' | sed 's/ *$//' | grep -qxF "$message" ||
        fail "'$before' '$after': no '$message'"
    reads=$(grep -cE '^[0-9]+ +(read|pread64)\(' "$work_dir/reads")
    ((reads <= most_reads)) || fail "'$before' '$after': $reads host reads"
    echo "'$before' '$after': $message, $reads host reads"
    rm -f Z.TXT
done
echo "PASS"
