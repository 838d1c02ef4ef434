#pragma once

namespace host {

// The terminal's text mode: its size, each side at most 255. Nothing is
// sent to the terminal to find it out. A terminal that reports no size (a
// serial line) has the size COLUMNS and LINES give, else 80 x 25.
struct TerminalSize {
    int columns = 80;
    int rows = 25;
};
TerminalSize terminal_size(int tty_fd);
// Whether the terminal itself tells its size.
bool reports_size(int tty_fd);

}  // namespace host
