#pragma once

#include <signal.h>

namespace host {

// Whether setting the terminal's modes would go through, not stop the
// process: it is in the terminal's foreground process group, or SIGTTOU
// cannot stop it.
bool in_foreground(int tty_fd);

// Stops the process as the system stops a background job that sets the
// terminal's modes (the shell says "Stopped (tty output)"). Returns once it
// is continued, or at once where nothing can stop it (an orphaned group).
void stop_for_terminal();

// While one lives, setting the terminal's modes or writing to it from the
// background cannot stop this thread: an ending run must end.
class TerminalStopsHeld {
public:
    TerminalStopsHeld();
    ~TerminalStopsHeld();
    TerminalStopsHeld(const TerminalStopsHeld&) = delete;
    TerminalStopsHeld& operator=(const TerminalStopsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace host
