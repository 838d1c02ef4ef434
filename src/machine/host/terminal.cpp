#include "machine/host/terminal.h"
// Before term.h, whose macros take the names of its sides.
#include "machine/host/terminal_size.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "machine/host/crash_guard.h"
#include "machine/host/terminal_foreground.h"

namespace host {

namespace {

constexpr int escape_delay_ms = 25;  // a lone Esc comes this late; sequences arrive faster
// Terminal cursor styles (DECSCUSR): the PC's cursors blink.
constexpr int blinking_block_style = 1;
constexpr int blinking_underline_style = 3;

Terminal* active_terminal = nullptr;

// Whatever way the process ends, the user's shell gets its terminal back.
void close_at_exit() {
    if (active_terminal != nullptr) active_terminal->close();
}

bool usable(const char* capability) { return capability != nullptr && capability != reinterpret_cast<char*>(-1); }

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return usable(value) ? value : nullptr;
}

std::string expanding;
int expand_into(int c) {
    expanding += static_cast<char>(c);
    return c;
}

// A capability as the bytes to send, padding dropped: our own few strings
// need none.
std::string expand(const char* value) {
    if (!usable(value)) return {};
    expanding.clear();
    tputs(value, 1, expand_into);
    return expanding;
}

std::string move_to(int row, int column) {
    if (!usable(cursor_address)) return {};
    return expand(tiparm(cursor_address, row, column));
}

}  // namespace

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

namespace {

std::string unknown_type_problem() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') return "TERM is not set: the type of the terminal is not known";
    return std::string("the terminal type ") + type + " is not known";
}

}  // namespace

bool Terminal::type_fits(int tty_fd, std::string& problem) {
    int found = 0;
    if (setupterm(nullptr, tty_fd, &found) != OK) {
        problem = unknown_type_problem();
        return false;
    }
    // Curses could run a terminal without these, but rows would run
    // together and nothing would stand where the program puts it.
    std::string missing;
    if (capability("cup") == nullptr) missing = "cursor addressing (cup)";
    if (capability("clear") == nullptr && capability("ed") == nullptr) {
        if (!missing.empty()) missing += " and ";
        missing += "clearing the screen (clear or ed)";
    }
    del_curterm(cur_term);
    if (missing.empty()) return true;
    const char* type = std::getenv("TERM");
    problem = std::string("the terminal type ") + (type != nullptr ? type : "") + " lacks " + missing;
    return false;
}

bool Terminal::start(std::string& problem) {
    tcgetattr(fd_, &shell_modes_);
    // Its sides unnamed: term.h takes their names for macros.
    auto [width, height] = terminal_size(fd_);
    bool told_size = reports_size(fd_);
    // The size the terminal reports, as terminal_size saw it, over LINES
    // and COLUMNS.
    use_tioctl(TRUE);
    screen_ = newterm(nullptr, file_, file_);
    if (screen_ == nullptr) {
        problem = unknown_type_problem();
        return false;
    }
    // Told no size, curses takes one of its own (the description's lines
    // and columns), and it changes LINES and COLUMNS as it starts; the
    // screen must have the size the program's text mode was given.
    if (!told_size) resize_term(height, width);
    open_ = true;
    active_terminal = this;
    static bool registered = false;
    if (!registered) registered = std::atexit(close_at_exit) == 0;

    stay_on_shell_screen();
    set_screen_modes();
    open_key_input();
    arm_crash_guard();
    return true;
}

void Terminal::stay_on_shell_screen() {
    // The program shares the screen with the shell as a PC did: no
    // alternate screen. Curses has queued the switch to it already; let
    // that out, switch back at once, and empty both strings so that curses
    // never switches again (not at the end, not after a suspension).
    char* enter_alternate = tigetstr("smcup");
    char* leave_alternate = tigetstr("rmcup");
    if (!usable(enter_alternate) || *enter_alternate == '\0') return;
    doupdate();
    if (usable(leave_alternate)) {
        send(expand(leave_alternate));
        leave_alternate[0] = '\0';
    }
    enter_alternate[0] = '\0';
    // Curses has just cleared the alternate screen and homed the cursor
    // there; do the same on the screen we stay on, so that both agree.
    if (usable(clear_screen)) {
        send(expand(clear_screen));
    } else {
        clearok(curscr, TRUE);
    }
}

void Terminal::set_screen_modes() {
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
    // Colours started, curses' pair 0 is light grey on black, which it
    // sets with every clearing of the screen: the cells use only it.
    if (has_colors()) start_color();
    set_shape_ = capability("Ss");
    reset_shape_ = capability("Se");
}

void Terminal::open_key_input() {
    input_ = newpad(1, 1);
    keypad(input_, TRUE);
    nodelay(input_, TRUE);
    meta(input_, TRUE);
    // A control byte that the description makes a key (the Linux console's
    // suspend key is Ctrl-Z) is the byte itself to the PC.
    for (int byte = 1; byte < 128; byte = byte == 31 ? 127 : byte + 1) {
        const char sequence[2] = {static_cast<char>(byte), '\0'};
        if (key_defined(sequence) > 0) define_key(sequence, 0);
    }
    for (const ExtraKey& extra : extra_keys()) {
        char* sequence = tigetstr(const_cast<char*>(extra.capability));
        if (usable(sequence)) {
            define_key(sequence, 0);  // drop the code curses gave it
            define_key(sequence, extra.code);
        }
        if (key_defined(extra.xterm_sequence) == 0) define_key(extra.xterm_sequence, extra.code);
    }
}

void Terminal::arm_crash_guard() {
    // What close does, as far as it can be done from a signal handler:
    // the cursor shown in its own shape, colours and keypad as they were.
    std::string reset = expand(cursor_normal);
    if (set_shape_ != nullptr) reset += expand(reset_shape_);
    reset += expand(exit_attribute_mode) + expand(orig_pair) + expand(keypad_local);
    reset += fault_cursor_ ? leave_at(*fault_cursor_) : move_to(LINES - 1, 0);
    crash_guard::arm_terminal(fd_, shell_modes_, reset);
}

void Terminal::set_fault_cursor(machine::CellPosition cursor) {
    if (fault_cursor_ == cursor) return;
    fault_cursor_ = cursor;
    if (open_ && !suspended_) arm_crash_guard();
}

std::string Terminal::leave_at(const machine::CellPosition& cursor) const {
    // Past the last row: a new line below the screen.
    if (cursor.row > LINES) return move_to(LINES - 1, 0) + "\r\n";
    return move_to(cursor.row - 1, std::min(cursor.column, COLS) - 1) + expand(clr_eos);
}

std::optional<DecodedKey> Terminal::read_key() {
    wint_t code = 0;
    int got = wget_wch(input_, &code);
    if (got == ERR) return std::nullopt;
    if (got == KEY_CODE_YES) return decode_key_code(static_cast<int>(code));
    return decode_character(static_cast<char32_t>(code));
}

void Terminal::show_cursor(machine::CursorShape shape) {
    if (shape == machine::CursorShape::Hidden) {
        curs_set(0);
        return;
    }
    if (set_shape_ != nullptr) {
        curs_set(1);
        int style = shape == machine::CursorShape::Underline ? blinking_underline_style : blinking_block_style;
        send(expand(tiparm(set_shape_, style)));
        shaped_ = true;
        return;
    }
    // Without styles: the half block as curses' very visible cursor.
    if (shape != machine::CursorShape::HalfBlock || curs_set(2) == ERR) curs_set(1);
}

bool Terminal::follow_size() {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    if (size.ws_row == LINES && size.ws_col == COLS) return false;
    resize_term(size.ws_row, size.ws_col);
    arm_crash_guard();
    return true;
}

void Terminal::give_back(const machine::CellPosition* cursor) {
    crash_guard::disarm_terminal();
    curs_set(1);
    endwin();
    std::string out;
    if (shaped_) out += expand(reset_shape_);
    // Curses leaves the cursor on the bottom row; the shell goes on where
    // the program's cursor stood, as after a DOS program, with the screen
    // above it kept.
    if (cursor != nullptr) out += leave_at(*cursor);
    send(out);
}

void Terminal::close(const machine::CellPosition* cursor) {
    if (!open_) return;
    open_ = false;
    if (active_terminal == this) active_terminal = nullptr;
    if (!suspended_) give_back(cursor);
}

void Terminal::suspend(const machine::CellPosition* cursor) {
    if (!open_ || suspended_) return;
    give_back(cursor);
    suspended_ = true;
}

void Terminal::resume() {
    if (!open_) return;
    if (!in_foreground(fd_)) {
        // Continued in the background: the shell has the terminal. Taken
        // now, curses would stop the process inside its own loop, where no
        // signal is acted on; stopped here, kill %1 still ends it.
        suspended_ = true;
        if (!stop_for_terminal(fd_) || !in_foreground(fd_)) return;
    }
    // Also after a stop we did not ask for: the shell may have set the
    // terminal its own way meanwhile.
    reset_prog_mode();
    suspended_ = false;
    if (!follow_size()) arm_crash_guard();  // a new size arms it itself
}

void Terminal::send(const std::string& bytes) {
    // Straight to the terminal, behind whatever curses has written.
    crash_guard::write_all(fd_, bytes.data(), bytes.size());
}

Terminal::~Terminal() {
    close();
    if (input_ != nullptr) delwin(input_);
    if (screen_ != nullptr) delscreen(screen_);
    std::fclose(file_);
}

}  // namespace host
