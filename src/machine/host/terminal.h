#pragma once

#include <cstdio>
#include <memory>
#include <string>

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

    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int fd() const { return fd_; }
    // The window keys are read through: a pad, so that reading a key never
    // refreshes the screen behind our back.
    _win_st* input() const { return input_; }

    // Gives the terminal back with the cursor shown at the given cell (or
    // where curses leaves it), the screen as it was. Safe to call twice.
    void close(const machine::CellPosition* cursor = nullptr);

private:
    Terminal(int fd, std::FILE* file) : fd_(fd), file_(file) {}
    bool start(std::string& problem);
    void send(const char* capability);

    int fd_;
    std::FILE* file_;
    screen* screen_ = nullptr;
    _win_st* input_ = nullptr;
    bool open_ = false;
};

// The terminal's text mode: its size, each side at most 255. Nothing is
// sent to the terminal to find it out.
struct TerminalSize {
    int columns = 80;
    int rows = 25;
};
TerminalSize terminal_size(int tty_fd);

// Picks the locale's character encoding for the terminal; a plain C or
// POSIX locale is taken as UTF-8, which is what terminals speak today.
void choose_terminal_encoding();

}  // namespace host
