#pragma once

#include <chrono>
#include <deque>

#include "machine/host/idle_wait.h"
#include "machine/host/signal_watch.h"
#include "machine/host/terminal.h"
#include "machine/host/terminal_screen.h"
#include "machine/keyboard.h"

namespace host {

// The PC keyboard buffer, filled from the terminal. Keys are decoded as
// soon as they are read and wait here in the order typed, so that keys
// typed while the program is busy are neither lost nor reordered.
class TerminalKeyboard : public machine::Keyboard {
public:
    TerminalKeyboard(Terminal& terminal, TerminalScreen& screen, IdleWait& idle, SignalWatch& signals);

    bool key_waiting() override;
    machine::KeyEvent take_key() override;
    void wait_key() override;

private:
    // Decodes whatever the terminal has sent, without waiting.
    void read_available();
    // Waits for input on the terminal, at most timeout (negative: forever).
    // Whether the terminal has something to read.
    bool wait_for_input(std::chrono::microseconds timeout);
    void wait_for_key();

    Terminal& terminal_;
    TerminalScreen& screen_;
    IdleWait& idle_;
    SignalWatch& signals_;
    std::deque<machine::KeyEvent> keys_;
};

}  // namespace host
