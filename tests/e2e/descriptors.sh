#!/usr/bin/env bash
# Too few file descriptors for a run are said as such, before anything
# starts: one line on standard error, status 1, the terminal untouched;
# not as a terminal type not known, no speaker, or a file not found later.
# A soft limit below what a run needs is raised where the hard one allows.
#
# usage: descriptors.sh PCTUNE
export REAL_PCTUNE=$(realpath "$1")
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1
command -v prlimit > /dev/null || { echo "prlimit is not installed: skipped"; exit 77; }

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT
printf '#!/bin/sh\nexec prlimit --nofile="$LIMIT" "$REAL_PCTUNE"\n' > "$files/limited"
chmod +x "$files/limited"
PCTUNE=$files/limited
refusal='^pctune: too few file descriptors: [0-9]+ can be opened, it needs [0-9]+ \(the limit is LIMIT, see ulimit -n\)$'

# The tune that must still be found and played when the limit is raised.
mkdir "$files/drive"
printf 'var:\r\nmusic:\r\n' > "$files/drive/T.TXT"
printf 'x\rT.TXT\r\r' > "$files/keys"

for limit in 7 8 9; do
    # Without a terminal.
    (cd "$files/drive" && LIMIT=$limit setsid -w "$PCTUNE" < "$files/keys" > "$files/out" 2> "$files/err")
    status=$?
    [[ $status == 1 ]] || fail "$limit, redirected: exit status $status"
    [[ "$(cat "$files/err")" =~ ${refusal/LIMIT/$limit} ]] || fail "$limit, redirected: standard error is $(cat "$files/err")"
    [[ ! -s "$files/out" ]] || fail "$limit, redirected: something on standard output"

    # On a terminal.
    start_pctune 80 25 REAL_PCTUNE="$REAL_PCTUNE" LIMIT="$limit"
    expect_exit 1
    [[ "$(cat "$work_dir/stderr")" =~ ${refusal/LIMIT/$limit} ]] || fail "$limit: standard error is $(cat "$work_dir/stderr")"
    wait_until "$limit: the terminal untouched" shell_text_on_top
done

# A soft limit of 8 under a hard one of 4096: the whole dialogue, the tune
# found and played.
(cd "$files/drive" && LIMIT=8:4096 setsid -w "$PCTUNE" < "$files/keys" > "$files/out" 2> "$files/err")
status=$?
[[ $status == 0 ]] || fail "8:4096: exit status $status ($(cat "$files/err"))"
iconv -f CP866 -t UTF-8 "$files/out" | grep -q "Подача звука окончена." || fail "8:4096: the tune did not play"
echo "PASS"
