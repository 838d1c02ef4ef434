#!/usr/bin/env bash
# Standard descriptors closed at the start read as an input at its end and
# drop what is written: pctune shows the speaker check, finds no key, and
# ends with status 0. None of its own files takes the place of one.
#
# usage: closed_streams.sh PCTUNE
REAL_PCTUNE=$(realpath "$1")
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT

# Without a terminal: each way of closing them, output (when open) into a
# file, errors (when open) into another.
mkdir "$files/drive"
for closed in '<&-' '<&- >&-' '<&- >&- 2>&-' '<&- 2>&-'; do
    rm -f "$files/out" "$files/err"
    (cd "$files/drive" && eval "timeout $E2E_TIMEOUT setsid -w \"\$REAL_PCTUNE\" > \"\$files/out\" 2> \"\$files/err\" $closed")
    status=$?
    [[ $status == 0 ]] || fail "$closed: exit status $status"
    [[ ! -s "$files/err" ]] || fail "$closed: something on standard error: $(cat "$files/err")"
    if [[ "$closed" != *'>&-'* ]]; then
        text=$(iconv -f CP866 -t UTF-8 "$files/out")
        [[ "$text" == "Проверяется PC-динамик ЭВМ..."$'\r\n'*"Нажмите симольную клавишу для продолжения..."$'\r' ]] ||
            fail "$closed: the output is not the check alone: $text"
    fi
done

# On a terminal with standard input closed: the check is on the screen,
# the run ends at the key test, and the terminal is as it was.
printf '#!/bin/sh\nexec "$REAL_PCTUNE" <&-\n' > "$files/closed_input"
chmod +x "$files/closed_input"
PCTUNE=$files/closed_input
start_pctune 80 25 REAL_PCTUNE="$REAL_PCTUNE"
expect_exit 0
wait_until "the key prompt" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
rows_are 1 "Проверяется PC-динамик ЭВМ..." || fail "the screen does not show the check"
echo "PASS"
