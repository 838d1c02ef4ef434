#include "machine/host/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "machine/host/terminal_keys.h"

namespace host {

namespace {

constexpr int escape_delay_ms = 25;  // a lone Esc comes this late; sequences arrive faster
constexpr int max_side = 255;

Terminal* active_terminal = nullptr;

// Whatever way the process ends, the user's shell gets its terminal back.
void close_at_exit() {
    if (active_terminal != nullptr) active_terminal->close();
}

bool usable(const char* capability) { return capability != nullptr && capability != reinterpret_cast<char*>(-1); }

int env_size(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) return 0;
    return std::atoi(text);
}

std::string pending_output;
int putc_to_buffer(int c) {
    pending_output += static_cast<char>(c);
    return c;
}

}  // namespace

TerminalSize terminal_size(int tty_fd) {
    // (term.h takes the names columns and lines for itself.)
    winsize size{};
    int width = 0;
    int height = 0;
    if (ioctl(tty_fd, TIOCGWINSZ, &size) == 0) {
        width = size.ws_col;
        height = size.ws_row;
    }
    if (width <= 0 || height <= 0) {
        width = env_size("COLUMNS");
        height = env_size("LINES");
    }
    if (width <= 0 || height <= 0) return {};
    return {std::min(width, max_side), std::min(height, max_side)};
}

void choose_terminal_encoding() {
    // Only the character type: numbers and messages stay the program's own.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::unique_ptr<Terminal> Terminal::open(int tty_fd, std::string& problem) {
    std::FILE* file = fdopen(tty_fd, "r+");
    if (file == nullptr) {
        ::close(tty_fd);
        problem = "cannot use the terminal: " + std::string(std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<Terminal> terminal(new Terminal(tty_fd, file));
    if (!terminal->start(problem)) return nullptr;
    return terminal;
}

bool Terminal::start(std::string& problem) {
    // The size the terminal reports, as terminal_size saw it, over LINES
    // and COLUMNS.
    use_tioctl(TRUE);
    screen_ = newterm(nullptr, file_, file_);
    if (screen_ == nullptr) {
        const char* type = std::getenv("TERM");
        if (type == nullptr || *type == '\0') {
            problem = "TERM is not set: the type of the terminal is not known";
        } else {
            problem = std::string("the terminal type ") + type + " is not known";
        }
        return false;
    }
    open_ = true;
    active_terminal = this;
    static bool registered = false;
    if (!registered) registered = std::atexit(close_at_exit) == 0;

    // The program shares the screen with the shell as a PC did: no
    // alternate screen. Curses has queued the switch to it already; let
    // that out, switch back at once, and empty both strings so that curses
    // never switches again (not at the end, not after a suspension).
    char* enter_alternate = tigetstr("smcup");
    char* leave_alternate = tigetstr("rmcup");
    if (usable(enter_alternate) && *enter_alternate != '\0') {
        doupdate();
        if (usable(leave_alternate)) {
            send(leave_alternate);
            leave_alternate[0] = '\0';
        }
        enter_alternate[0] = '\0';
        // Curses has just cleared the alternate screen and homed the cursor
        // there; do the same on the screen we stay on, so that both agree.
        if (usable(clear_screen)) {
            send(clear_screen);
        } else {
            clearok(curscr, TRUE);
        }
    }

    raw();  // Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q and Ctrl-\ are keys of the program
    noecho();
    nonl();
    set_escdelay(escape_delay_ms);
    scrollok(stdscr, FALSE);
    idlok(stdscr, TRUE);  // a scrolling window goes out as a scroll, not as a redraw
    leaveok(stdscr, FALSE);
    // Every refresh completes, keys waiting or not: we refresh only when
    // something changed, so an update cut short would stay short.
    typeahead(-1);
    if (has_colors() && start_color() == OK) {
        init_pair(1, COLOR_WHITE, COLOR_BLACK);
        wbkgdset(stdscr, COLOR_PAIR(1) | ' ');
        werase(stdscr);
    }

    input_ = newpad(1, 1);
    keypad(input_, TRUE);
    nodelay(input_, TRUE);
    meta(input_, TRUE);
    for (const ExtraKey& extra : extra_keys()) {
        char* sequence = tigetstr(const_cast<char*>(extra.capability));
        if (usable(sequence)) {
            define_key(sequence, 0);  // drop the code curses gave it
            define_key(sequence, extra.code);
        }
        if (key_defined(extra.xterm_sequence) == 0) define_key(extra.xterm_sequence, extra.code);
    }
    return true;
}

void Terminal::close(const machine::CellPosition* cursor) {
    if (!open_) return;
    open_ = false;
    if (active_terminal == this) active_terminal = nullptr;
    curs_set(1);
    endwin();
    // Curses leaves the cursor on the bottom row; the shell goes on where
    // the program's cursor stood, as after a DOS program, with the screen
    // above it kept.
    if (cursor != nullptr && usable(cursor_address)) {
        std::string move = tiparm(cursor_address, cursor->row - 1, cursor->column - 1);
        if (usable(clr_eos)) move += clr_eos;
        send(move.c_str());
    }
}

void Terminal::send(const char* capability) {
    // Straight to the terminal, behind whatever curses has written: our
    // own few strings need no padding.
    pending_output.clear();
    tputs(capability, 1, putc_to_buffer);
    std::string_view out = pending_output;
    while (!out.empty()) {
        ssize_t written = ::write(fd_, out.data(), out.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        out.remove_prefix(static_cast<std::size_t>(written));
    }
}

Terminal::~Terminal() {
    close();
    if (input_ != nullptr) delwin(input_);
    if (screen_ != nullptr) delscreen(screen_);
    std::fclose(file_);
}

}  // namespace host
