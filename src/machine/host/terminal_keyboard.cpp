#include "machine/host/terminal_keyboard.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

#include "machine/host/terminal_keys.h"

namespace host {

namespace {
// The longest a poll for a key may keep the program: short enough for any
// waiting loop, long enough that polling does not keep a core busy.
constexpr std::chrono::microseconds poll_wait{1000};
}  // namespace

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, TerminalScreen& screen, const HostClock& clock,
                                   SignalWatch& signals)
    : terminal_(terminal), screen_(screen), clock_(clock), signals_(signals) {}

void TerminalKeyboard::read_available() {
    while (std::optional<DecodedKey> decoded = terminal_.read_key()) {
        switch (decoded->outcome) {
            case KeyOutcome::Key: keys_.push_back(decoded->key); break;
            case KeyOutcome::Bell: screen_.bell(); break;
            case KeyOutcome::Ignore: break;
        }
    }
}

void TerminalKeyboard::wait_for_input(std::chrono::microseconds timeout) {
    short ready = signals_.wait(terminal_.fd(), POLLIN, timeout);
    if ((ready & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw std::runtime_error("the terminal has gone away");
}

bool TerminalKeyboard::key_waiting() {
    signals_.act();
    screen_.refresh_if_due();
    read_available();
    if (!keys_.empty()) return true;
    // Nothing yet: rest for a moment, but never past the next tick, which
    // the program may be waiting for as well.
    wait_for_input(std::min(poll_wait, clock_.until_next_tick()));
    read_available();
    return !keys_.empty();
}

void TerminalKeyboard::wait_for_key() {
    signals_.act();
    read_available();
    while (keys_.empty()) {
        // Also after a redraw, which may come while we wait.
        screen_.refresh();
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

machine::KeyEvent NoKeyboard::take_key() { throw std::runtime_error("no keyboard"); }

void NoKeyboard::wait_key() { throw std::runtime_error("no keyboard"); }

}  // namespace host
