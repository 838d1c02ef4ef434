#include "machine/host/terminal_keyboard.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

#include "machine/host/terminal_keys.h"

namespace host {

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, TerminalScreen& screen, IdleWait& idle, SignalWatch& signals)
    : terminal_(terminal), screen_(screen), idle_(idle), signals_(signals) {}

void TerminalKeyboard::read_available() {
    // What is typed while the shell has the terminal is the shell's.
    if (!terminal_.taken()) return;
    while (std::optional<DecodedKey> decoded = terminal_.read_key()) {
        switch (decoded->outcome) {
            case KeyOutcome::Key:
                keys_.push_back(decoded->key);
                break;
            case KeyOutcome::Bell:
                screen_.bell();
                break;
            case KeyOutcome::Ignore:
                break;
        }
    }
}

bool TerminalKeyboard::wait_for_input(std::chrono::microseconds timeout) {
    signals_.act();
    if (!terminal_.taken()) {
        // The shell has the terminal: wait for the signal that gives it
        // back, but look again now and then, since one acted on inside the
        // wait would leave us waiting on nothing.
        constexpr std::chrono::microseconds recheck{100000};
        signals_.wait(-1, 0, timeout.count() < 0 ? recheck : std::min(timeout, recheck));
        return false;
    }
    short ready = signals_.wait(terminal_.fd(), POLLIN, timeout);
    if ((ready & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw std::runtime_error("the terminal has gone away");
    return (ready & POLLIN) != 0;
}

bool TerminalKeyboard::key_waiting() {
    signals_.act();
    screen_.refresh_if_due();
    read_available();
    // Only a look: a terminal that has gone away is told here, and bytes
    // that came since are read.
    if (keys_.empty() && wait_for_input(std::chrono::microseconds(0))) read_available();
    if (keys_.empty() && idle_.empty_poll()) {
        // Polled again with nothing done since: nothing can come but a key
        // or a signal, so sleep until one does.
        idle_.show();
        wait_for_input(std::chrono::microseconds(-1));
        read_available();
    }
    if (keys_.empty()) return false;
    idle_.key_found();
    return true;
}

void TerminalKeyboard::wait_for_key() {
    // A key is taken or awaited: the program is not polling in a loop.
    idle_.key_found();
    signals_.act();
    read_available();
    while (keys_.empty()) {
        // Also after a redraw, which may come while we wait.
        idle_.show();
        wait_for_input(std::chrono::microseconds(-1));
        read_available();
    }
}

machine::KeyEvent TerminalKeyboard::take_key() {
    wait_for_key();
    machine::KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

void TerminalKeyboard::wait_key() { wait_for_key(); }

}  // namespace host
