#pragma once

namespace host {

// Whether setting the terminal's modes would go through, not stop the
// process: it is in the terminal's foreground process group, or SIGTTOU
// cannot stop it.
bool in_foreground(int tty_fd);

// Stops the process as the system stops a background job that sets the
// terminal's modes (the shell says "Stopped (tty output)"), until it is
// continued. False when the system will not stop it, since nothing could
// continue it (an orphaned process group): the terminal can never be ours.
bool stop_for_terminal(int tty_fd);

}  // namespace host
