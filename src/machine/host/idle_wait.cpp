#include "machine/host/idle_wait.h"

#include <poll.h>

#include <chrono>

namespace host {

bool IdleWait::empty_poll() {
    if (written_) empty_polls_ = 0;
    written_ = false;
    polled_since_tick_ = true;
    if (empty_polls_ < 2) ++empty_polls_;
    return empty_polls_ >= 2;
}

std::uint64_t IdleWait::read_ticks() {
    std::uint64_t tick = clock_.ticks();
    bool waiting = tick == last_tick_ && polled_since_tick_;
    // A program that looks at the clock between polls may be timing
    // something: its next poll must not sleep.
    polled_since_tick_ = false;
    empty_polls_ = 0;
    if (waiting) {
        show();
        // The deadline is the tick's own moment, not a duration from now,
        // so a late wake-up does not push the next one later.
        auto deadline = clock_.moment_of(tick + 1);
        if (tick_wait_) tick_wait_(deadline);
        auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        // One wait: it ends at the tick, at input or at a signal, and the
        // program looks again in each case.
        if (left.count() > 0) signals_.wait(input_fd(), POLLIN, left);
        tick = clock_.ticks();
    }
    last_tick_ = tick;
    return tick;
}

}  // namespace host
