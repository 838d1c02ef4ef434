#!/usr/bin/env bash
# What pctune costs while it waits: the main thread's wake-ups a second and
# its share of a core at the start-up key wait, while a tune plays and at a
# prompt; the write calls of a redirected listing of 100,000 entries; the
# time of a whole redirected run. Figures, not a test: nothing fails.
#
# usage: idle.sh PCTUNE [SECONDS]   (needs tmux; strace for the write calls)
PCTUNE=$(realpath "$1")
span=${2:-10}
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-bench.XXXXXX")
socket="$dir/tmux.socket"
trap 'tmux -S "$socket" kill-server >/dev/null 2>&1; rm -rf "$dir"' EXIT
mkdir "$dir/drive" "$dir/listing"
# A sound device that plays into nothing, so that there is a speaker.
printf 'pcm.!default {\n    type null\n}\n' > "$dir/asound.conf"
export ALSA_CONFIG_PATH="$dir/asound.conf"

# A tune of about two minutes.
{ printf 'var:\r\nP=0\r\nmusic:\r\n'; for ((i = 0; i < 200; i++)); do printf '1355,1355,1355,1355,1355,2000,2000,2000,2000,P,P\r\n'; done; } \
    > "$dir/drive/TUNE.TXT"

# The main thread's voluntary and involuntary switches and its time on a
# core (ns), from the kernel's own counters.
thread_figures() {
    local task=/proc/$1/task/$1
    local switches
    switches=$(awk '/ctxt_switches/ { sum += $2 } END { print sum }' "$task/status")
    echo "$switches $(cut -d' ' -f1 "$task/schedstat")"
}

# measure PID LABEL: over the span, wake-ups a second and % of a core.
measure() {
    local before after
    before=$(thread_figures "$1")
    sleep "$span"
    after=$(thread_figures "$1")
    read -r s0 t0 <<< "$before"
    read -r s1 t1 <<< "$after"
    awk -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v span="$span" -v label="$2" \
        'BEGIN { printf "%-28s %8.1f wake-ups/s %8.3f %% of a core\n", label, s / span, t / span / 1e7 }'
}

tmux -S "$socket" new-session -d -s bench -x 80 -y 25 -c "$dir/drive" "ALSA_CONFIG_PATH=$ALSA_CONFIG_PATH $PCTUNE; sleep 1000"
sleep 1
pid=$(pgrep -f -n -x "$PCTUNE" -u "$(id -u)" | head -1)
[[ -n "$pid" ]] || { echo "pctune did not start"; exit 1; }
measure "$pid" "start-up key wait"
tmux -S "$socket" send-keys -t bench -l x
sleep 0.5
tmux -S "$socket" send-keys -t bench Enter
sleep 0.5
measure "$pid" "directory prompt"
tmux -S "$socket" send-keys -t bench -l TUNE.TXT
tmux -S "$socket" send-keys -t bench Enter
sleep 1
measure "$pid" "playing a tune"
tmux -S "$socket" kill-server >/dev/null 2>&1

# A listing of 100,000 entries into a file.
(cd "$dir/listing" && seq -f 'F%05g.TXT' 0 99999 | xargs touch)
if command -v strace >/dev/null 2>&1; then
    writes=$(cd "$dir/listing" && printf '\r\r' | strace -f -c -e trace=write -o "$dir/strace" "$PCTUNE" > "$dir/out";
             awk '$NF == "write" { print $4 }' "$dir/strace")
    echo "listing of 100,000 entries: ${writes:-?} write calls, $(wc -c < "$dir/out") bytes"
fi

# A whole redirected run, best of ten, and the same pipeline with true in
# pctune's place: the shell's own forks, which the first figure includes.
# (bench_startup's RedirectedRun times pctune alone.)
best_of_ten() {
    local best= start took
    for ((i = 0; i < 10; i++)); do
        start=$(date +%s%N)
        (cd "$dir/drive" && printf 'x\r\r\r' | "$@" > /dev/null)
        took=$((($(date +%s%N) - start) / 1000))
        [[ -z "$best" || $took -lt $best ]] && best=$took
    done
    echo "$((best / 1000)).$(printf '%03d' $((best % 1000))) ms"
}
echo "whole redirected run: best of ten $(best_of_ten "$PCTUNE"), the shell's part $(best_of_ten true)"
