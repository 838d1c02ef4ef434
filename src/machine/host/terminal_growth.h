#pragma once

#include "machine/host/signal_watch.h"
#include "machine/host/terminal_size.h"

namespace host {

// Asks the terminal open on tty_fd, of the given size, to grow to at least
// least (by the xterm window request, which other terminals ignore) and
// waits a moment for it to do so. The size it has then.
TerminalSize grow_terminal(int tty_fd, TerminalSize size, TerminalSize least, SignalWatch& signals);

}  // namespace host
