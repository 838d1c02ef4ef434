#pragma once

namespace host {

// Whether setting the terminal's modes would go through, not stop the
// process: it is in the terminal's foreground process group, or SIGTTOU
// cannot stop it.
bool in_foreground(int tty_fd);

// Stops the process as the system stops a background job that sets the
// terminal's modes (the shell says "Stopped (tty output)"). Returns once it
// is continued, or at once where nothing can stop it (an orphaned group).
void stop_for_terminal();

}  // namespace host
