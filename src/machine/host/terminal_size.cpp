/*
 * Tries the kernel's window size, then the environment, then the defaults, moving on whenever
 * either side is missing, so sides from two sources never mix.
 */
#include "machine/host/terminal_size.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

constexpr int max_side = 255;

int env_size(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) return 0;
    // Text that is not a number gives 0, the same as an unset variable.
    return std::atoi(text);
}

// The sides the terminal itself reports; both 0 when it reports none.
TerminalSize reported_sides(int tty_fd) {
    winsize size{};
    if (ioctl(tty_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {0, 0};
    return {size.ws_col, size.ws_row};
}

}  // namespace

bool reports_size(int tty_fd) { return reported_sides(tty_fd).columns > 0; }

TerminalSize terminal_size(int tty_fd) {
    auto [width, height] = reported_sides(tty_fd);
    if (width <= 0 || height <= 0) {
        width = env_size("COLUMNS");
        height = env_size("LINES");
    }
    // One unusable side drops both: COLUMNS=132 without LINES gives 80 x 25.
    if (width <= 0 || height <= 0) return {};
    return {std::min(width, max_side), std::min(height, max_side)};
}

}  // namespace host
