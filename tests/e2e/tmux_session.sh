# Helpers for the end-to-end tests: pctune in a tmux pane of a given size,
# driven by keys and read back as the pane's text. Sourced by the tests.
#
# Every wait polls with a deadline, so a slow machine only makes a test
# slower, never wrong.

set -u
export LC_ALL=C.UTF-8  # so that tmux and bash count characters, not bytes

E2E_TIMEOUT=${PCTUNE_E2E_TIMEOUT:-30}

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipped"
    exit 77
fi

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-e2e.XXXXXX")
# A server of our own, gone with the directory; each session gets a new
# one (start_session).
sockets=0
socket="$work_dir/tmux-$sockets.socket"

# The dialogue's two prompts as the pane shows them, with the blank the
# line input leaves after each.
path_prompt="Путь для просмотра (<Enter> - продолжить дальше)> "
file_prompt="Имя музыкального файла (<Enter> - выход)> "

cleanup() {
    tmux -S "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work_dir"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [[ -n "${pane_started:-}" ]]; then
        echo "--- the pane:"
        tmux -S "$socket" capture-pane -p -t e2e 2>/dev/null | cat -A | sed 's/^/| /'
    fi
    for file in stderr status; do
        [[ -f "$work_dir/$file" ]] && { echo "--- $file:"; cat "$work_dir/$file"; }
    done
    exit 1
}

# start_session NEW-SESSION-ARGUMENTS...: the pane e2e, alone in a new
# server. The last one is told to go first; it may still answer on its
# socket for a while, and would drop a client that reaches it then, so the
# new one has a socket of its own. A start that fails all the same (a
# machine short of something for a moment) is tried again.
start_session() {
    tmux -S "$socket" kill-server >/dev/null 2>&1
    local tries
    for ((tries = 1; tries <= 3; tries++)); do
        sockets=$((sockets + 1))
        socket="$work_dir/tmux-$sockets.socket"
        tmux -S "$socket" -f /dev/null new-session -d -s e2e "$@" && return 0
        tmux -S "$socket" kill-server >/dev/null 2>&1
        sleep 1
    done
    return 1
}

# start_pctune COLUMNS ROWS [VAR=VALUE...]
# Starts pctune in a fresh pane of that size, in an empty directory, with
# the given environment (and stdin_file / stdout_file, when set, as its
# standard input / output). A wrapper notes the terminal settings before and
# after the run, pctune's standard error and its exit status, then keeps
# the pane open so that the last screen can still be read.
start_pctune() {
    local columns=$1 rows=$2
    shift 2
    tmux -S "$socket" kill-server >/dev/null 2>&1
    rm -rf "$work_dir"/*
    mkdir -p "$work_dir/drive"
    {
        echo 'cd "$1" || exit 1'
        echo 'ulimit -c 0'  # the faults some tests cause leave no core files
        # Job control as in an interactive shell: pctune runs as a job of
        # its own, which can be stopped and brought back with fg.
        echo 'set -m'
        echo 'stty -g > ../stty.before'
        # Text past the first row's width, which the program's first lines
        # do not cover: it is gone only if the screen really was cleared.
        echo 'printf "shell before pctune %.0s" 1 2 3 4 5 6 7; echo'
        printf 'env'
        (($# == 0)) || printf ' %q' "$@"
        printf ' "$2" 2> ../stderr'
        # Standard input or output from or to a file instead of the pane.
        [[ -z "${stdin_file:-}" ]] || printf ' < %q' "$stdin_file"
        [[ -z "${stdout_file:-}" ]] || printf ' > %q' "$stdout_file"
        echo
        echo 'status=$?'
        # Stopped (128 + SIGTSTP): wait for continue_pctune, then fg.
        echo 'while ((status == 148)); do'
        echo '    : > ../stopped'
        echo '    until [[ -e ../continue ]]; do sleep 0.05; done'
        echo '    rm -f ../continue ../stopped'
        echo '    fg > /dev/null'
        echo '    status=$?'
        echo 'done'
        echo 'echo $status > ../status.new && mv ../status.new ../status'
        echo 'stty -g > ../stty.after'
        echo 'exec sleep 600'
    } > "$work_dir/wrapper.sh"
    start_session -x "$columns" -y "$rows" \
        bash --noprofile --norc "$work_dir/wrapper.sh" "$work_dir/drive" "$PCTUNE" ||
        fail "tmux could not start a session"
    pane_started=1
}

pane_text() { tmux -S "$socket" capture-pane -p -t e2e; }
pane_row() { pane_text | sed -n "${1}p"; }
pane_format() { tmux -S "$socket" display -p -t e2e "$1"; }

# wait_until DESCRIPTION COMMAND...: polls until the command succeeds.
wait_until() {
    local what=$1
    shift
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.1
    done
}

# rows_are FIRST TEXT...: the pane's rows from FIRST on are exactly these.
rows_are() {
    local row=$1
    shift
    local text
    for text in "$@"; do
        [[ "$(pane_row "$row")" == "$text" ]] || return 1
        row=$((row + 1))
    done
}

# Splits TEXT into the rows it takes on a screen WIDTH columns wide, as the
# pane shows them (trailing blanks dropped): into the array wrapped.
wrap_text() {
    local text=$1 width=$2
    wrapped=()
    while ((${#text} > width)); do
        wrapped+=("${text:0:width}")
        text=${text:width}
    done
    wrapped+=("${text%"${text##*[! ]}"}")
}

# shows_rows TEXT...: the texts stand on consecutive rows, one a row, each
# the whole row. Sets found_row to the first of those rows, of the lowest
# such place.
shows_rows() {
    local lines first
    mapfile -t lines < <(pane_text)
    for ((first = ${#lines[@]} - $#; first >= 0; first--)); do
        local i matched=1
        for ((i = 0; i < $#; i++)); do
            [[ "${lines[first + i]}" == "${@:i + 1:1}" ]] || { matched=0; break; }
        done
        ((matched)) && { found_row=$((first + 1)); return 0; }
    done
    return 1
}

# shows_wrapped TEXT WIDTH: TEXT stands on consecutive rows from column 1.
# Sets found_row to the first of those rows, of the lowest such place.
shows_wrapped() {
    wrap_text "$1" "$2"
    shows_rows "${wrapped[@]}"
}

# shows_status_1355: the three status rows of divisor 1355, its frequency,
# note and octave. Sets found_row to the first.
shows_status_1355() { shows_rows "Частота волны: 881 Гц." 'Нота: "ля".' "Номер октавы: 3."; }

# shows_prompt TEXT WIDTH: like shows_wrapped, and the cursor stands,
# visible, right after the lowest TEXT. Sets prompt_row, the row it starts on.
shows_prompt() {
    local text=$1 width=$2
    shows_wrapped "$text" "$width" || return 1
    prompt_row=$found_row
    cursor_is $((prompt_row + ${#text} / width)) $((${#text} % width + 1)) 1
}

# to_directory_prompt: a pctune just started in an 80-column pane, taken
# past its key prompt to the directory prompt.
to_directory_prompt() {
    wait_until "the key prompt" shows_wrapped "Нажмите симольную клавишу для продолжения..." 80
    send_keys -l x
    wait_until "the directory prompt" shows_prompt "$path_prompt" 80
}

# to_file_prompt: ... and on past the directory prompt to the file prompt.
to_file_prompt() {
    to_directory_prompt
    send_keys Enter
    wait_until "the file name prompt" shows_prompt "$file_prompt" 80
}

# after_playback: a tune's end (played out or stopped by a key), and Enter
# at the directory prompt that follows: pctune at its file prompt again.
after_playback() {
    wait_until "the end of playback" shows_wrapped "Подача звука окончена." 80
    wait_until "the directory prompt after playback" shows_prompt "$path_prompt" 80
    send_keys Enter
    wait_until "the file name prompt after playback" shows_prompt "$file_prompt" 80
}

# cursor_is ROW COLUMN VISIBLE: where the pane's cursor is (1-based) and
# whether it is shown (1 or 0).
cursor_is() {
    [[ "$(pane_format '#{cursor_y} #{cursor_x} #{cursor_flag}')" == "$(($1 - 1)) $(($2 - 1)) $3" ]]
}
# cursor_shown VISIBLE: whether the pane's cursor is shown (1 or 0).
cursor_shown() { [[ "$(pane_format '#{cursor_flag}')" == "$1" ]]; }

pane_lacks() { ! pane_text | grep -qF -- "$1"; }
# The wrapper's text is still on the first row: the screen was not cleared.
# (A check after the end, which waits: the pane may show the last output a
# little later.)
shell_text_on_top() { [[ "$(pane_row 1)" == "shell before pctune"* ]]; }
finished() { [[ -f "$work_dir/status" ]]; }

send_keys() { tmux -S "$socket" send-keys -t e2e "$@"; }

# The pane's terminal device, and pctune's process (the wrapper's child).
pane_tty() { pane_format '#{pane_tty}'; }
pctune_pid() { pgrep -P "$(pane_format '#{pane_pid}')"; }
pane_settings() { stty -g -F "$(pane_tty)"; }

# A stopped pctune (SIGTSTP) is back in the foreground, as after fg.
stopped() { [[ -e "$work_dir/stopped" ]]; }
continue_pctune() { : > "$work_dir/continue"; }

# garble TEXT: writes TEXT straight to the pane's terminal, behind pctune's
# back, as a stray message would.
garble() { printf '\e[H%s' "$1" > "$(pane_tty)"; }

# expect_exit STATUS: pctune has ended with STATUS (a number, or numbers
# joined by |) and left the terminal's settings as it found them.
expect_exit() {
    wait_until "pctune to end" finished
    wait_until "the settings after the run" test -s "$work_dir/stty.after"
    local status
    status=$(cat "$work_dir/status")
    [[ "$status" =~ ^($1)$ ]] || fail "exit status $status, expected $1"
    [[ "$(cat "$work_dir/stty.before")" == "$(cat "$work_dir/stty.after")" ]] ||
        fail "terminal settings changed: $(cat "$work_dir/stty.before") -> $(cat "$work_dir/stty.after")"
}
