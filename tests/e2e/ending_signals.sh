#!/usr/bin/env bash
# Every signal whose default ends a process, sent at the directory prompt:
# the terminal comes back with its settings and a visible cursor, and the
# run ends with 128 + the number, by an exit of its own (the shell's cursor
# then stands below the prompt) or, for the signals that dump a core, by
# the signal itself once the terminal is given back.
#
# usage: ending_signals.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# signal:number:how
signals=(
    USR1:10:exit USR2:12:exit ALRM:14:exit VTALRM:26:exit PROF:27:exit
    IO:29:exit STKFLT:16:exit PWR:30:exit RTMIN:34:exit RTMAX:64:exit
    XCPU:24:dump XFSZ:25:dump SYS:31:dump TRAP:5:dump
)

for entry in "${signals[@]}"; do
    IFS=: read -r name number how <<<"$entry"
    start_pctune 80 25
    wait_until "SIG$name: the key prompt" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
    send_keys -l x
    wait_until "SIG$name: the directory prompt" shows_prompt "$path_prompt" 80
    row=$prompt_row
    kill -s "$name" "$(pctune_pid)"
    expect_exit $((128 + number))
    wait_until "SIG$name: the cursor shown" cursor_shown 1
    shows_wrapped "$path_prompt" 80 || fail "SIG$name: the last screen is gone"
    if [[ $how == exit ]]; then
        wait_until "SIG$name: the cursor below the prompt" cursor_is $((row + 1)) 1 1
        [[ ! -s "$work_dir/stderr" ]] || fail "SIG$name: something on standard error"
    fi
done
echo "PASS"
