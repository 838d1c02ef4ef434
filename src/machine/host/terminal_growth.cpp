#include "machine/host/terminal_growth.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "machine/host/crash_guard.h"

namespace host {

namespace {
// Long enough for a window manager to resize a window, short enough that a
// terminal ignoring the request keeps the user waiting no more than that.
constexpr auto growth_wait = std::chrono::milliseconds(400);
constexpr auto size_check_interval = std::chrono::milliseconds(10);
}  // namespace

TerminalSize grow_terminal(int tty_fd, TerminalSize size, TerminalSize least, SignalWatch& signals) {
    int rows = std::max(size.rows, least.rows);
    int columns = std::max(size.columns, least.columns);
    std::string request = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
    crash_guard::write_all(tty_fd, request.data(), request.size());
    auto deadline = std::chrono::steady_clock::now() + growth_wait;
    for (;;) {
        TerminalSize now = terminal_size(tty_fd);
        if (now.columns >= least.columns && now.rows >= least.rows) return now;
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero()) return now;
        // A SIGWINCH ends the rest at once; an ending signal ends the run.
        auto rest = std::min<std::chrono::steady_clock::duration>(left, size_check_interval);
        signals.wait(-1, 0, std::chrono::duration_cast<std::chrono::microseconds>(rest));
    }
}

}  // namespace host
