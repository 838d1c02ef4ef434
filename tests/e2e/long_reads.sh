#!/usr/bin/env bash
# A signal that comes while pctune reads a file without end in sight (a
# terabyte of NULs, sparse, which a line never fills since NULs are dropped,
# and which takes pctune minutes to read) ends the run at once: the status
# of the signal, the terminal's settings as they were, the speaker silent.
# Prints how long each end took.
#
# usage: long_reads.sh PCTUNE
PCTUNE=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# A pctune that a signal failed to end would outlive its pane.
signalled_pid=
elsewhere=
trap '[[ -z "$signalled_pid" ]] || kill -s KILL "$signalled_pid" 2>/dev/null; cleanup; [[ -z "$elsewhere" ]] || rm -rf "$elsewhere"' EXIT

# How long it may take, generously: the aim is a few milliseconds.
ending_bound_ms=5000

# at_file_prompt: pctune at its file prompt in an 80 x 25 pane.
at_file_prompt() {
    start_pctune 80 25
    to_file_prompt
}

# reading FILE: pctune has FILE open (the file itself, where FILE links to it).
reading() {
    local pid
    pid=$(pctune_pid) && [[ -n "$pid" ]] || return 1
    find "/proc/$pid/fd" -lname "$(realpath "$1")" 2>/dev/null | grep -q .
}

# endless FILE TEXT: FILE holds TEXT, then NULs for a terabyte (sparse).
# Less would not do: pctune reads a hole's NULs at gigabytes a second.
# Where the drive's file system cannot hold a file that large, the file
# lies on a tmpfs, which can, and FILE links to it; without one, it is as
# large as the drive's file system allows.
endless() {
    local size
    printf "$2" > "$1"
    truncate -s 1T "$1" 2>/dev/null && return
    [[ -n "$elsewhere" ]] || elsewhere=$(mktemp -d /dev/shm/pctune-e2e.XXXXXX 2>/dev/null)
    if [[ -n "$elsewhere" ]] && printf "$2" > "$elsewhere/${1##*/}" &&
        truncate -s 1T "$elsewhere/${1##*/}" 2>/dev/null; then
        ln -sf "$elsewhere/${1##*/}" "$1" || fail "cannot link $1"
        return
    fi
    for size in 512G 256G 128G 64G 32G 16G 8G 4G; do
        truncate -s "$size" "$1" 2>/dev/null && { echo "(NULs for only $size here)"; return; }
    done
    fail "cannot make $1"
}

# ends_on SIGNAL STATUS WHAT: the signal sent to pctune ends it promptly
# with that status and the terminal given back.
ends_on() {
    local signal=$1 status=$2 what=$3 pid
    pid=$(pctune_pid)
    [[ -n "$pid" ]] || fail "$what: pctune is not running"
    signalled_pid=$pid
    local start=$EPOCHREALTIME
    kill -s "$signal" "$pid"
    local deadline=$((SECONDS + ending_bound_ms / 1000))
    while kill -0 "$pid" 2>/dev/null; do
        ((SECONDS <= deadline)) || fail "$what: SIG$signal has not ended pctune within $ending_bound_ms ms"
        sleep 0.001
    done
    local took_us=$(( (${EPOCHREALTIME/./} - ${start/./}) ))
    signalled_pid=
    echo "$what: SIG$signal ended pctune in $((took_us / 1000)).$(printf '%03d' $((took_us % 1000))) ms"
    expect_exit "$status"
    [[ ! -s "$work_dir/stderr" ]] || fail "$what: something on standard error"
}

# Playing: the first line sounds, then the second never ends.
for ending in TERM:15 HUP:1 INT:2 QUIT:3; do
    at_file_prompt
    endless "$work_dir/drive/T.TXT" 'var:\r\nA=1355\r\nmusic:\r\nA,A\r\n'
    send_keys -l T.TXT
    send_keys Enter
    # With a sound device the status names the tone; without, there is none.
    wait_until "the tone's status" eval 'shows_status_1355 || shows_rows "Звука нет." "" ""'
    sleep 0.3  # well into the endless line
    reading "$work_dir/drive/T.TXT" || fail "T.TXT is not being read"
    ends_on "${ending%:*}" $((128 + ${ending#*:})) "a music line of NULs"
done

# Loading: the header's line never ends, so nothing plays.
at_file_prompt
endless "$work_dir/drive/H.TXT" 'var:\r\nA=1355'
send_keys -l H.TXT
send_keys Enter
wait_until "H.TXT opened" reading "$work_dir/drive/H.TXT"
sleep 0.3
reading "$work_dir/drive/H.TXT" || fail "H.TXT is not being read"
ends_on TERM 143 "a header of NULs"
echo "PASS"
