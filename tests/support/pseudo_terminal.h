#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "machine/host/terminal.h"

// What a program has sent to a pseudo-terminal, read on its master side
// (which must not block).
inline std::string pty_sent(int master) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// The user resizes the window of a pseudo-terminal.
inline void pty_resize(int master, int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master, TIOCSWINSZ, &size);
}

// A terminal of a given type and size on a pseudo-terminal, as the user's
// terminal emulator would have it: what is written to the master side is
// typed, what the program sends the terminal can be read back from it.
class PseudoTerminal {
public:
    explicit PseudoTerminal(const char* type, int columns = 80, int rows = 25) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        setenv("TERM", type, 1);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
        fcntl(master_, F_SETFL, O_NONBLOCK);
        terminal_ = host::Terminal::open(slave, problem_);
    }
    ~PseudoTerminal() {
        terminal_.reset();
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ready() const { return terminal_ != nullptr; }
    const std::string& problem() const { return problem_; }
    host::Terminal& terminal() { return *terminal_; }
    // Gives the terminal back now, as at the end of a run.
    void close_terminal() { terminal_->close(); }

    bool type(const std::string& bytes) {
        output();
        return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // What the terminal has been sent since the last call.
    std::string output() { return pty_sent(master_); }

    // The user resizes the terminal's window.
    void resize(int columns, int rows) { pty_resize(master_, columns, rows); }

private:
    int master_ = -1;
    std::string problem_;
    std::unique_ptr<host::Terminal> terminal_;
};
