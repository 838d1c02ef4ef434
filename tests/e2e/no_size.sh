#!/usr/bin/env bash
# A terminal that reports no size (0 x 0, as a serial line may) has the
# size COLUMNS and LINES give, else 80 x 25: the listing and the screen
# both, so that no entry is cut off. The pane is larger than either.
#
# usage: no_size.sh PCTUNE
REAL_PCTUNE=$(realpath "$1")
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT
printf '#!/bin/sh\nstty rows 0 cols 0\nexec "$REAL_PCTUNE"\n' > "$files/no_size"
chmod +x "$files/no_size"
PCTUNE=$files/no_size

cell() { printf '%-18s' "$1"; }
names=(A B C D E F)
entries=""
for name in "${names[@]}"; do entries+=$(cell "$name       .TXT"); done
medley="MEDLEY  .TXT"

# COLUMNS LINES ROW-OF-CELLS...: the environment, and the listing's rows
# (six cells a row on 120 columns, four on 80).
for case in "120:30:$entries:$medley" "::${entries:0:72}:${entries:72:36}$medley"; do
    IFS=: read -r columns lines first second <<<"$case"
    environment=(REAL_PCTUNE="$REAL_PCTUNE")
    [[ -z "$columns" ]] || environment+=(COLUMNS="$columns" LINES="$lines")
    start_pctune 132 40 "${environment[@]}"
    for name in "${names[@]}" MEDLEY; do touch "$work_dir/drive/$name.TXT"; done
    wait_until "the key prompt" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
    send_keys -l x
    wait_until "the directory prompt" shows_prompt "$path_prompt" 80
    [[ "$(pane_row 1)" == 'C:\' ]] || fail "${columns:-none}: the listing's header is not on row 1"
    rows_are 2 "${first%"${first##*[! ]}"}" "$second" ||
        fail "${columns:-none}: the entries are not in ${columns:-80}-column rows"
    send_keys Enter
    wait_until "the file prompt" shows_prompt "$file_prompt" 80
    send_keys Enter
    expect_exit 0
done
echo "PASS"
