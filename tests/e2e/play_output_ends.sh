#!/usr/bin/env bash
# pctune-play -o ended in the middle of a render, every way but SIGKILL:
# a file-size limit (for a file and for standard output), a reader of
# standard output gone, a CPU-time limit, and the ending signals sent to a
# render into a file and into FIFOs whose reader holds them up. Each time
# the hidden temporary file beside the output and the private folder in
# TMPDIR are gone, the output is not made, and the status and the line on
# standard error are the ones of that end.
#
# usage: play_output_ends.sh PCTUNE_PLAY
set -u
PLAY=$(realpath "$1")
export LC_ALL=C.UTF-8
work_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e-play-output.XXXXXX")
stall_pid=
trap '[[ -n $stall_pid ]] && kill "$stall_pid" 2>/dev/null; rm -rf "$work_dir"' EXIT
fail() {
    echo "FAIL: $*"
    [[ -f $work_dir/err ]] && { echo "--- standard error:"; cat -A "$work_dir/err"; }
    [[ -n ${pid:-} ]] && kill -KILL "$pid" 2>/dev/null
    echo "--- left:"
    ls -A "$work_dir/out" "$work_dir/tmp"
    exit 1
}
# The private folders go to TMPDIR: one of this test's own, to see them.
export TMPDIR=$work_dir/tmp
mkdir "$TMPDIR" "$work_dir/out"
cd "$work_dir/out" || exit 1

# tune LINES: a tune of 64 ticks a line, in CR LF lines (1024 lines: an hour).
tune() {
    printf 'var:\r\nA=1355\r\nB=1207\r\nP=0\r\nmusic:\r\n'
    local line=A,B,P,B,A,A,B,P,A,B,P,B,A,A,B,P
    line=$line,$line,$line,$line
    for ((i = 0; i < $1; ++i)); do printf '%s\r\n' "$line"; done
}
tune 1024 > ../hour.txt
tune 2048 > ../hours.txt

# nothing_left WHAT: only what this test made itself is in the folders.
nothing_left() {
    local left
    left=$(ls -A . "$TMPDIR" | grep -v -e '^\.:$' -e "^$TMPDIR:\$" -e '^$' -e '^stall$' -e '^stall.flac$')
    [[ -z $left ]] || fail "$1: left behind: $left"
}
# expect STATUS LINE WHAT: the run's status and its standard error.
expect() {
    [[ $status == "$1" ]] || fail "$3: status $status, not $1"
    [[ "$(cat ../err)" == "$2" ]] || fail "$3: standard error is not '$2'"
    nothing_left "$3"
}
# wait_for WHAT COMMAND...: until the command succeeds, for at most 60 s.
wait_for() {
    local what=$1
    shift
    for ((i = 0; i < 6000; ++i)); do
        "$@" && return 0
        sleep 0.01
    done
    fail "no $what within 60 s"
}
# ended PID: its status once it has ended, which must be within 60 s.
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) == Z ]]; }
ended() {
    wait_for "end of process $1" gone "$1" || return
    wait "$1"
}
temporary_made() { compgen -G '.long.wav.??????' > /dev/null; }
# Whether process $pid waits for room in a pipe (in a write or a poll);
# where the kernel never says (no wchan, or always 0), three seconds of
# running stand in.
unsaid=0
held_up() {
    local where
    where=$(cat "/proc/$pid/wchan" 2>/dev/null)
    # pipe_write, anon_pipe_write, do_sys_poll...: the kernel's names vary.
    [[ $where == *pipe* || $where == *poll* ]] && return 0
    [[ -n $where && $where != 0 ]] && return 1
    ((++unsaid > 300))
}

# A file-size limit: the write fails, which is said; status 1.
(ulimit -f 100 && exec "$PLAY" -o long.wav ../hour.txt) 2> ../err
status=$?
expect 1 "pctune-play: cannot write long.wav: the file size limit was reached" "ulimit -f, a file"
(ulimit -f 100 && exec "$PLAY" -o - ../hour.txt > ../streamed.wav) 2> ../err
status=$?
expect 1 "pctune-play: cannot write the sound to standard output: the file size limit was reached" \
    "ulimit -f, standard output"

# The reader of standard output gone: as SIGPIPE ends a program, quietly.
"$PLAY" -o - ../hour.txt 2> ../err | head -c 10 > /dev/null
status=${PIPESTATUS[0]}
expect 141 "" "a reader gone"

# A CPU-time limit (soft, so that SIGKILL does not follow at once), into a
# device that takes anything: hours of sound at the highest rate take far
# more than a second.
prlimit --cpu=1:60 "$PLAY" -o /dev/null --rate 192000 ../hours.txt 2> ../err
status=$?
expect 152 "" "a CPU-time limit"

# signal:number
signals=(TERM:15 INT:2 HUP:1 QUIT:3 XCPU:24 PIPE:13 USR1:10)
for entry in "${signals[@]}"; do
    IFS=: read -r name number <<<"$entry"
    # A render into a file, stopped once its temporary file is there and
    # sent the signal, which it takes when it goes on.
    "$PLAY" -o long.wav ../hour.txt 2> ../err &
    pid=$!
    wait_for "temporary file (SIG$name)" temporary_made
    kill -STOP "$pid"
    kill -s "$name" "$pid"
    kill -CONT "$pid"
    ended "$pid"
    status=$?
    expect $((128 + number)) "" "SIG$name, into a file"

    # A render into a FIFO whose reader never reads: the write waits, and
    # the signal ends it, for WAV and for a format libsndfile writes.
    for fifo in stall stall.flac; do
        [[ -p $fifo ]] || mkfifo "$fifo"
        sleep 300 < "$fifo" &
        stall_pid=$!
        "$PLAY" -o "$fifo" ../hour.txt 2> ../err &
        pid=$!
        unsaid=0
        wait_for "write held up (SIG$name, $fifo)" held_up
        kill -s "$name" "$pid"
        ended "$pid"
        status=$?
        kill "$stall_pid" 2>/dev/null
        wait "$stall_pid" 2>/dev/null
        stall_pid=
        expect $((128 + number)) "" "SIG$name, into the FIFO $fifo"
    done
done
echo "PASS"
