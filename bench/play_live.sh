#!/usr/bin/env bash
# What pctune-play costs while it plays, side by side with aplay playing
# the same sound on the same kind of device in the same run: wake-ups a
# second (every thread's context switches) and the share of a core (every
# thread's time on a CPU), over a span of the playing. pctune-play runs on
# a terminal (a tmux pane), so that its progress line is drawn; how often
# it writes that line is counted from what the pane received (it looks
# four times a second, and writes when the line changed).
#
# The device is ALSA's file plugin writing into a FIFO that a reader
# empties at exactly 48 kHz (96,000 bytes a second, a read each 20 ms):
# a device that takes sound at the real rate, as a sound card does, made
# of what every machine has. pctune-play is also measured alone on the
# null device, which keeps no time (it paces itself by the host clock
# there; aplay would end at once). Figures, not a test: nothing fails.
#
# usage: play_live.sh PCTUNE_PLAY [SECONDS [OTHER_PCTUNE_PLAY]]
#   (needs aplay, tmux, python3; OTHER_PCTUNE_PLAY is measured the same
#   way, beside the first, to compare two builds)
PCTUNE_PLAY=$(realpath "$1")
span=${2:-10}
OTHER=${3:+$(realpath "$3")}
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-play-bench.XXXXXX")
socket="$dir/tmux.socket"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; tmux -S "$socket" kill-server >/dev/null 2>&1; rm -rf "$dir"' EXIT
for tool in aplay tmux python3; do
    command -v $tool >/dev/null || { echo "$tool is missing"; exit 1; }
done

# A tune of two minutes whose status changes every tick.
{
    printf 'var:\r\nA=1355\r\nB=2000\r\nP=0\r\nmusic:\r\n'
    for ((i = 0; i < 220; i++)); do printf 'A,B,A,B,A,P,B,B,A,A\r\n'; done
} > "$dir/TUNE.TXT"
"$PCTUNE_PLAY" -o "$dir/tune.wav" "$dir/TUNE.TXT" || exit 1

# device NAME: an ALSA configuration whose default device is the file
# plugin into the FIFO NAME.fifo, emptied at 48 kHz by a reader of its own.
device() {
    local name=$1
    mkfifo "$dir/$name.fifo"
    cat > "$dir/$name.conf" <<CONF
pcm.!default {
    type file
    slave.pcm "sink"
    file "$dir/$name.fifo"
    format "raw"
}
pcm.sink {
    type null
}
CONF
    python3 - "$dir/$name.fifo" <<'PY' &
import os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
step, chunk = 0.02, 1920  # 20 ms of 48 kHz 16-bit mono
due = time.monotonic()
while True:
    due += step
    time.sleep(max(0.0, due - time.monotonic()))
    got = 0
    while got < chunk:
        data = os.read(fd, chunk - got)
        if not data:
            sys.exit(0)
        got += len(data)
PY
    pids+=($!)
}
printf 'pcm.!default {\n    type null\n}\n' > "$dir/null.conf"

# figures PID: context switches and CPU nanoseconds of all its threads.
figures() {
    local switches=0 cpu=0 task s t
    for task in /proc/"$1"/task/*; do
        s=$(awk '/ctxt_switches/ { sum += $2 } END { print sum + 0 }' "$task/status" 2>/dev/null) || continue
        t=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
        switches=$((switches + s))
        cpu=$((cpu + t))
    done
    echo "$switches $cpu"
}

# In a tmux pane each, its output counted: pane NAME CONF COMMAND...
started=0
pane() {
    local name=$1 conf=$2
    shift 2
    local command
    command=$(printf '%q ' env ALSA_CONFIG_PATH="$conf" "$@")
    if ((started == 0)); then
        tmux -S "$socket" -f /dev/null new-session -d -s bench -n "$name" -x 80 -y 5 "$command; sleep 600"
        started=1
    else
        tmux -S "$socket" new-window -d -t bench -n "$name" "$command; sleep 600"
    fi
    tmux -S "$socket" pipe-pane -t "bench:$name" "cat >> $(printf '%q' "$dir/$name.out")"
}
pid_of() { pgrep -P "$(tmux -S "$socket" display -p -t "bench:$1" '#{pane_pid}')" | head -1; }

labels=() measured=()
device aplay
pane aplay "$dir/aplay.conf" aplay -q "$dir/tune.wav"
labels+=("aplay, default buffer") measured+=(aplay)
device play
pane play "$dir/play.conf" "$PCTUNE_PLAY" "$dir/TUNE.TXT"
labels+=("pctune-play") measured+=(play)
if [[ -n "$OTHER" ]]; then
    device other
    pane other "$dir/other.conf" "$OTHER" "$dir/TUNE.TXT"
    labels+=("pctune-play (other build)") measured+=(other)
fi
pane null "$dir/null.conf" "$PCTUNE_PLAY" "$dir/TUNE.TXT"
labels+=("pctune-play, null device") measured+=(null)

sleep 2
declare -A pid before redraws_before
for name in "${measured[@]}"; do
    pid[$name]=$(pid_of "$name")
    [[ -n "${pid[$name]}" ]] || { echo "$name did not start"; exit 1; }
done
for name in "${measured[@]}"; do
    before[$name]=$(figures "${pid[$name]}")
    redraws_before[$name]=$(tr -cd '\r' < "$dir/$name.out" 2>/dev/null | wc -c)
done
sleep "$span"
printf '%-30s %12s %14s %12s\n' "over $span s of playing" "wake-ups/s" "% of a core" "line writes/s"
aplay_cpu=
for i in "${!measured[@]}"; do
    name=${measured[$i]}
    read -r s0 t0 <<< "${before[$name]}"
    read -r s1 t1 <<< "$(figures "${pid[$name]}")"
    redraws=$(($(tr -cd '\r' < "$dir/$name.out" | wc -c) - ${redraws_before[$name]}))
    [[ -n "$aplay_cpu" ]] || aplay_cpu=$((t1 - t0))
    awk -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v r="$redraws" -v span="$span" -v label="${labels[$i]}" -v a="$aplay_cpu" \
        'BEGIN { printf "%-30s %12.1f %14.3f %12.1f   %.2f x aplay'"'"'s CPU\n", label, s / span, t / span / 1e7, r / span, t / a }'
done
