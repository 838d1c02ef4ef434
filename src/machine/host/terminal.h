#pragma once

#include <termios.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "machine/host/terminal_keys.h"
#include "machine/text_screen.h"

// Curses types, so that only the host's own files see curses.h.
struct _win_st;
struct screen;

namespace host {

// The controlling terminal under curses for the whole run: raw keys, no
// echo, no alternate screen, the settings it had given back at the end.
class Terminal {
public:
    // Takes over the terminal open on tty_fd (which it then owns). Nullptr
    // with the reason in problem when curses cannot drive it.
    static std::unique_ptr<Terminal> open(int tty_fd, std::string& problem);
    // Whether the type TERM names is known and can show the screen (it
    // addresses the cursor and clears); else false with the reason in
    // problem. Sends nothing and sets nothing.
    static bool type_fits(int tty_fd, std::string& problem);

    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int fd() const { return fd_; }
    // Whether the terminal is the program's now: open, not given back for a
    // while. Nothing may be drawn or read otherwise.
    bool taken() const { return open_ && !suspended_; }

    // The next key the terminal has sent, decoded; nothing when none is
    // there. Never waits, except for the rest of a key's sequence.
    std::optional<DecodedKey> read_key();

    // The cursor hidden, or shown in a shape: by the terminal's own cursor
    // styles where it has them, else as visible as curses can make it.
    void show_cursor(machine::CursorShape shape);

    // Where a fault that ends the process leaves the shell's cursor (at
    // first the bottom left, as curses would).
    void set_fault_cursor(machine::CellPosition cursor);

    // The size the terminal has now, which curses is told of; whether it
    // changed.
    bool follow_size();

    // Gives the terminal back with the cursor shown, in the terminal's own
    // shape, at the given cell (or where curses leaves it; a row past the
    // last puts it on a new line below the screen). Safe to call twice.
    void close(const machine::CellPosition* cursor = nullptr);
    // Gives the terminal back for a while, as close does ...
    void suspend(const machine::CellPosition* cursor);
    // ... and takes it again; the whole screen must be drawn anew. From
    // the background the process stops instead, as a job that wants the
    // terminal does, and the terminal stays given back.
    void resume();

private:
    Terminal(int fd, std::FILE* file) : fd_(fd), file_(file) {}
    // Curses started on the terminal, in the steps below; false with the
    // reason in problem when it cannot be.
    bool start(std::string& problem);
    // Undoes curses' switch to the alternate screen, for good.
    void stay_on_shell_screen();
    // Raw keys, no echo, no scrolling; colours and the cursor styles found.
    void set_screen_modes();
    // The pad keys are read through, with the program's own key sequences.
    void open_key_input();
    void give_back(const machine::CellPosition* cursor);
    std::string leave_at(const machine::CellPosition& cursor) const;
    void arm_crash_guard();
    void send(const std::string& bytes);

    int fd_;
    std::FILE* file_;
    screen* screen_ = nullptr;
    _win_st* input_ = nullptr;  // a pad, so that reading a key never refreshes the screen
    termios shell_modes_{};
    const char* set_shape_ = nullptr;    // terminfo Ss, where the terminal has cursor styles
    const char* reset_shape_ = nullptr;  // terminfo Se
    bool shaped_ = false;                // a style was set, so Se is due at the end
    std::optional<machine::CellPosition> fault_cursor_;
    bool open_ = false;
    bool suspended_ = false;
};

}  // namespace host
