#!/usr/bin/env bash
# A terminal that speaks KOI8-R: the dialogue reaches it in KOI8-R, and
# letters typed in KOI8-R come back as the same letters. The terminal is a
# pseudo-terminal of script's, which logs every byte pctune sends it.
#
# usage: koi8r.sh PCTUNE
real_pctune=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# Each start empties the work directory: the files live beside it.
files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT
if ! localedef -i ru_RU -f KOI8-R "$files/ru_RU.KOI8-R" >/dev/null 2>&1; then
    echo "no KOI8-R locale can be made here: skipped"
    exit 77
fi
printf '#!/bin/sh\nexec script -q -e -f -c %q --log-out %q\n' "$real_pctune" "$files/log" > "$files/terminal"
chmod +x "$files/terminal"
PCTUNE=$files/terminal

# What the KOI8-R terminal shows: everything pctune sent it so far, played
# into a pane of its own through iconv, as a terminal would decode it. A
# line of the pane's own follows, once all of it is there.
shown_end="--- all shown"
shows() {
    tmux -S "$socket" kill-session -t shown >/dev/null 2>&1
    tmux -S "$socket" new-session -d -s shown -x 80 -y 25 \
        "iconv -f KOI8-R -t UTF-8 $(printf %q "$files/log"); echo; echo '$shown_end'; exec sleep 600" || return 1
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until tmux -S "$socket" capture-pane -p -t shown | grep -qxF -- "$shown_end"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    tmux -S "$socket" capture-pane -p -t shown | grep -qxF -- "$1"
}

start_pctune 80 25 LOCPATH="$files" LC_ALL=ru_RU.KOI8-R
wait_until "the speaker check in KOI8-R" shows "Проверяется PC-динамик ЭВМ..."
send_keys -l x
wait_until "the directory prompt in KOI8-R" shows "Путь для просмотра (<Enter> - продолжить дальше)>"
send_keys -H a3 f1  # ё and Я in KOI8-R
wait_until "the typed letters shown" shows "Путь для просмотра (<Enter> - продолжить дальше)> ёЯ"
grep -qF "Путь" "$files/log" && fail "UTF-8 reached the KOI8-R terminal"
send_keys BSpace BSpace Enter
wait_until "the file name prompt" shows "Имя музыкального файла (<Enter> - выход)>"
send_keys Enter
expect_exit 0
echo "PASS"
