# Sourced by the tests of a sound device that blocks, after tmux_session.sh:
# $fifo, in $sound_dir (gone at exit), into which ALSA's default device,
# the file plugin, writes; $sound_dir/asound.conf, for ALSA_CONFIG_PATH,
# defines it and "sink", the null device. With nobody at the other end the
# device never opens; with a reader that never reads (start one as
# $reader: sleep 600 < "$fifo" &) its writes block once the FIFO is full.

sound_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-fifo.XXXXXX")
reader=
stop_reader() {
    [[ -z "$reader" ]] || kill "$reader" 2>/dev/null
    reader=
}
trap 'stop_reader; cleanup; rm -rf "$sound_dir"' EXIT
fifo="$sound_dir/fifo"
mkfifo "$fifo" || fail "no FIFO"

# file_device NAME FILE: a device of the configuration that writes into
# FILE, for a test to add (>> "$sound_dir/asound.conf").
file_device() { printf 'pcm.%s {\n    type file\n    slave.pcm "sink"\n    file "%s"\n    format "raw"\n}\n' "$1" "$2"; }
# It stands for alsa.conf itself, so it defines all that it uses.
{
    file_device '!default' "$fifo"
    printf 'pcm.sink {\n    type null\n}\n'
} > "$sound_dir/asound.conf"

# ms_since START: milliseconds since START (from now_ns).
now_ns() { date +%s%N; }
ms_since() { echo $((($(now_ns) - $1) / 1000000)); }

# A device that never opens is given up 2 s into the run: a signal meant
# to come while it opens must come well before. These tell how far into
# the run it came.
ticks_per_second=$(getconf CLK_TCK)
# started_ms PID: when the process started, in ms of the kernel's clock
# since the boot.
started_ms() {
    local stat fields
    stat=$(cat /proc/"$1"/stat 2>/dev/null) || return 1
    read -ra fields <<< "${stat##*) }"
    echo $((fields[19] * 1000 / ticks_per_second))
}
uptime_ms() {
    local seconds
    read -r seconds _ < /proc/uptime
    echo $((10#${seconds/./} * 10))
}
# opening PID STARTED: a thread of PID waits in its open of the FIFO for a
# reader. Where the kernel hides where threads wait, 300 ms of the run
# stand in.
opening() {
    if grep -qsv '^0$' /proc/"$1"/task/*/wchan; then
        grep -qs wait_for_partner /proc/"$1"/task/*/wchan
    else
        (($(uptime_ms) - $2 >= 300))
    fi
}

# writing_stuck PID: a thread of PID is blocked writing into the full FIFO.
# Where the kernel hides where threads wait, two seconds fill it at any
# speed.
writing_stuck() {
    if grep -qsv '^0$' /proc/"$1"/task/*/wchan; then
        grep -qs pipe_write /proc/"$1"/task/*/wchan
    else
        sleep 2
    fi
}
