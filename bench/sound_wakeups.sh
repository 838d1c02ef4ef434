#!/usr/bin/env bash
# What pctune costs while a tune plays, against aplay playing on the same
# device in the same run: wake-ups a second of all threads of the process
# (the sound library's own included) and its share of a core, for pctune,
# `aplay --period-time=40000` (25 wake-ups a second of its own), aplay with
# pctune's buffer, and plain aplay (its default buffer), each thread's
# apart. Each is measured alone, one after the other, over the same span.
# Figures, not a test: nothing fails.
#
# The device is PulseAudio's ALSA plugin over a null sink of a private
# server when pulseaudio and the plugin are installed (the server is
# started here and stopped at the end; no other program finds it), else
# ALSA's null device (or with PCTUNE_BENCH_DEVICE=null), which has no
# clock: there aplay takes all it is given at once and spins, so only
# pctune's figures mean anything.
#
# usage: sound_wakeups.sh PCTUNE [SECONDS]   (needs tmux and aplay)
PCTUNE=$(realpath "$1")
span=${2:-10}
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-bench.XXXXXX")
socket="$dir/tmux.socket"
server_pid=
cleanup() {
    tmux -S "$socket" kill-server >/dev/null 2>&1
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$dir/drive" "$dir/pulse"

device="ALSA's null device"
printf 'pcm.!default {\n    type null\n}\n' > "$dir/asound.conf"
if [[ "${PCTUNE_BENCH_DEVICE:-}" != null ]] && command -v pulseaudio >/dev/null 2>&1 &&
    ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1; then
    (
        export HOME="$dir/pulse" PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/pulse"
        pulseaudio -n --daemonize=no --exit-idle-time=-1 -L module-null-sink \
            -L "module-native-protocol-unix socket=$dir/pulse/native" >/dev/null 2>&1 &
        echo $! > "$dir/pulse.pid"
    )
    server_pid=$(cat "$dir/pulse.pid")
    for _ in $(seq 50); do
        [[ -S "$dir/pulse/native" ]] && break
        sleep 0.1
    done
    if [[ -S "$dir/pulse/native" ]]; then
        device="PulseAudio's ALSA plugin (a null sink)"
        printf 'pcm.!default {\n    type pulse\n    server "unix:%s"\n}\n' "$dir/pulse/native" > "$dir/asound.conf"
    fi
fi
export ALSA_CONFIG_PATH="$dir/asound.conf"
echo "device: $device; each figure over ${span} s"

# A tune of about two minutes.
{ printf 'var:\r\nP=0\r\nmusic:\r\n'; for ((i = 0; i < 200; i++)); do printf '1355,1355,1355,1355,1355,2000,2000,2000,2000,P,P\r\n'; done; } \
    > "$dir/drive/TUNE.TXT"

# Voluntary and involuntary switches and time on a core (ns) of all the
# process's threads, from the kernel's own counters.
process_figures() {
    local switches=0 nanoseconds=0 task s t
    for task in /proc/"$1"/task/*; do
        s=$(awk '/ctxt_switches/ { sum += $2 } END { print sum + 0 }' "$task/status" 2>/dev/null) || continue
        t=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
        switches=$((switches + s))
        nanoseconds=$((nanoseconds + t))
    done
    echo "$switches $nanoseconds"
}

# thread_switches PID: each thread's id, name and switches so far.
thread_switches() {
    local task
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ < "$task/comm")" \
            "$(awk '/ctxt_switches/ { sum += $2 } END { print sum + 0 }' "$task/status" 2>/dev/null)"
    done
}

# measure PID LABEL: over the span, wake-ups a second and % of a core, and
# each thread's wake-ups a second.
measure() {
    local before after
    before=$(process_figures "$1")
    thread_switches "$1" > "$dir/threads.before"
    sleep "$span"
    after=$(process_figures "$1")
    thread_switches "$1" > "$dir/threads.after"
    read -r s0 t0 <<< "$before"
    read -r s1 t1 <<< "$after"
    awk -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v span="$span" -v label="$2" \
        'BEGIN { printf "%-34s %8.1f wake-ups/s %8.3f %% of a core\n", label, s / span, t / span / 1e7 }'
    awk -v span="$span" -v main="$1" 'NR == FNR { was[$1] = $3; next }
        { printf "    thread %-24s %8.1f wake-ups/s\n", ($1 == main ? "main" : $2), ($3 - was[$1]) / span }' \
        "$dir/threads.before" "$dir/threads.after"
}

tmux -S "$socket" new-session -d -s bench -x 80 -y 25 -c "$dir/drive" "ALSA_CONFIG_PATH=$ALSA_CONFIG_PATH $PCTUNE; sleep 1000"
sleep 1
pid=$(pgrep -f -n -x "$PCTUNE" -u "$(id -u)" | head -1)
[[ -n "$pid" ]] || { echo "pctune did not start"; exit 1; }
tmux -S "$socket" send-keys -t bench -l x
sleep 0.5
tmux -S "$socket" send-keys -t bench Enter
sleep 0.5
tmux -S "$socket" send-keys -t bench -l TUNE.TXT
tmux -S "$socket" send-keys -t bench Enter
sleep 1
measure "$pid" "pctune playing a tune"
tmux -S "$socket" kill-server >/dev/null 2>&1

# aplay_figures LABEL ARGS...: aplay playing silence for the span.
aplay_figures() {
    local label=$1
    shift
    aplay -q "$@" -f S16_LE -r 48000 -c 1 -t raw /dev/zero 2>/dev/null &
    local player=$!
    sleep 1
    measure "$player" "$label"
    kill "$player" 2>/dev/null
    wait "$player" 2>/dev/null
}
aplay_figures "aplay --period-time=40000" --period-time=40000
# pctune's own buffer: 150 ms in periods of 10 ms.
aplay_figures "aplay, pctune's buffer" --buffer-time=150000 --period-time=10000
aplay_figures "aplay (its default buffer)"
