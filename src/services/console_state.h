#pragma once

namespace services {

// The console's own record of the screen: its size, the print window, the
// cursor as printing sees it, and how the standard streams are connected.
struct ConsoleState {
    int width = 80;
    int rows = 25;
    int window_top = 1;
    int window_bottom = 24;
    int row = 1;
    int column = 1;  // width + 1: the row is full, the wrap waits for the next byte
    bool key_line_shown = false;
    bool stdout_redirected = false;
    bool stdin_redirected = false;
    int stream_column = 1;
};

}  // namespace services
