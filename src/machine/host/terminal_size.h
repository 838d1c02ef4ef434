#pragma once

namespace host {

// The terminal's text mode: its size, each side at most 255. Nothing is
// sent to the terminal to find it out.
struct TerminalSize {
    int columns = 80;
    int rows = 25;
};
TerminalSize terminal_size(int tty_fd);

}  // namespace host
