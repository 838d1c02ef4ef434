#include "machine/host/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "machine/host/terminal_keys.h"

namespace host {

namespace {
// The longest a poll for a key may keep the program: short enough for any
// waiting loop, long enough that polling does not keep a core busy.
constexpr std::chrono::microseconds poll_wait{1000};
}  // namespace

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, TerminalScreen& screen, const HostClock& clock)
    : terminal_(terminal), screen_(screen), clock_(clock) {}

void TerminalKeyboard::read_available() {
    for (;;) {
        wint_t code = 0;
        int got = wget_wch(terminal_.input(), &code);
        if (got == ERR) return;
        DecodedKey decoded;
        if (got == KEY_CODE_YES) {
            if (code == KEY_RESIZE) {
                screen_.redraw();
                continue;
            }
            decoded = decode_key_code(static_cast<int>(code));
        } else {
            decoded = decode_character(static_cast<char32_t>(code));
        }
        switch (decoded.outcome) {
            case KeyOutcome::Key: keys_.push_back(decoded.key); break;
            case KeyOutcome::Bell: screen_.bell(); break;
            case KeyOutcome::Ignore: break;
        }
    }
}

void TerminalKeyboard::wait_for_input(std::chrono::microseconds timeout) {
    pollfd watch{terminal_.fd(), POLLIN, 0};
    timespec limit{};
    timespec* limit_pointer = nullptr;
    if (timeout.count() >= 0) {
        limit.tv_sec = static_cast<time_t>(timeout.count() / 1000000);
        limit.tv_nsec = static_cast<long>(timeout.count() % 1000000) * 1000;
        limit_pointer = &limit;
    }
    int ready = ppoll(&watch, 1, limit_pointer, nullptr);
    if (ready < 0 && errno == EINTR) return;
    if (ready > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        throw std::runtime_error("the terminal has gone away");
    }
}

bool TerminalKeyboard::key_waiting() {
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
    read_available();
    while (keys_.empty()) {
        // Also after a resize, which redraws the screen while we wait.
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
