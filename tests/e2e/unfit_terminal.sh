#!/usr/bin/env bash
# A terminal type that cannot address the cursor or clear the screen is
# refused as an unknown one is: one line on standard error naming what it
# lacks, status 1, the terminal exactly as it was.
#
# usage: unfit_terminal.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

files=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-files.XXXXXX")
trap 'cleanup; rm -rf "$files"' EXIT
command -v tic > /dev/null || { echo "tic is not installed: skipped"; exit 77; }

# Descriptions of our own: xterm with one of the two taken away, and with
# only one of the ways to clear, which is enough.
cat > "$files/types.src" <<'TYPES'
xterm-nocup|xterm without cursor addressing,
	cup@, use=xterm,
xterm-noclear|xterm without clearing,
	clear@, ed@, use=xterm,
xterm-edonly|xterm that clears only to the end of the screen,
	clear@, use=xterm,
TYPES
tic -x -o "$files/terminfo" "$files/types.src" || fail "tic could not compile the test types"

lacks_both="cursor addressing (cup) and clearing the screen (clear or ed)"
for case in "dumb:$lacks_both" "xterm-nocup:cursor addressing (cup)" \
    "xterm-noclear:clearing the screen (clear or ed)" "no-such-terminal:"; do
    type=${case%%:*}
    missing=${case#*:}
    start_pctune 80 25 TERM="$type" TERMINFO="$files/terminfo"
    expect_exit 1
    expected="pctune: the terminal type $type lacks $missing"
    [[ -z "$missing" ]] && expected="pctune: the terminal type $type is not known"
    [[ "$(cat "$work_dir/stderr")" == "$expected" ]] || fail "$type: unexpected standard error"
    wait_until "$type: the terminal untouched" shell_text_on_top
    pane_lacks "Проверяется" || fail "$type: the program ran"
done

start_pctune 80 25 TERM=xterm-edonly TERMINFO="$files/terminfo"
to_file_prompt
send_keys Enter
expect_exit 0
echo "PASS"
