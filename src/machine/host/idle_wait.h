#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "machine/host/host_clock.h"
#include "machine/host/signal_watch.h"

namespace host {

// When the main thread may sleep. The program waits by polling: for a key
// in a loop, or for the tick count to move on while it redraws its status.
// A look that plainly repeats the last one can find nothing new until a
// key, a signal or the next tick comes, so it sleeps until then; every
// other look answers at once. Before any sleep what the program has shown
// or written goes out.
class IdleWait {
public:
    IdleWait(const HostClock& clock, SignalWatch& signals) : clock_(clock), signals_(signals) {}

    // Brings the terminal and the buffered output up to date.
    void on_rest(std::function<void()> show) { show_ = std::move(show); }
    // The descriptor a key or an input byte comes on now; -1 for none.
    void on_input(std::function<int()> input_fd) { input_fd_ = std::move(input_fd); }
    // Told, before a read sleeps waiting for the tick, the moment of the
    // tick it waits for: whatever the program does next, it does because
    // of that tick or later.
    void on_tick_wait(std::function<void(std::chrono::steady_clock::time_point)> waiting) {
        tick_wait_ = std::move(waiting);
    }

    // The program changed what it shows or writes.
    void wrote() { written_ = true; }
    // The program set the speaker: it has begun something new (the next
    // token of a tune), so its next look at the clock is a first one.
    void ports_written() {
        written_ = true;
        polled_since_tick_ = false;
    }
    // A key poll found nothing. Whether the poll before it found nothing
    // too with nothing written or read from the clock since: then the
    // program can only be waiting for a key, and the caller may sleep until
    // one (or a signal) comes.
    bool empty_poll();
    // A key poll found a key, or one is taken or awaited.
    void key_found() { empty_polls_ = 0; }

    // The tick count for a read of the BIOS tick. A read of the same count
    // as the last one, with a key poll between them, is a program waiting
    // for the tick: it sleeps until the next tick's moment (an absolute
    // deadline), a key or a signal, whichever comes first.
    std::uint64_t read_ticks();
    // The count the last read_ticks gave (all ones before the first).
    std::uint64_t last_tick() const { return last_tick_; }

    // Shows what is due, before a wait for input of the caller's own.
    void show() const {
        if (show_) show_();
    }
    int input_fd() const { return input_fd_ ? input_fd_() : -1; }
    const HostClock& clock() const { return clock_; }

private:
    const HostClock& clock_;
    SignalWatch& signals_;
    std::function<void()> show_;
    std::function<int()> input_fd_;
    std::function<void(std::chrono::steady_clock::time_point)> tick_wait_;
    bool written_ = false;
    int empty_polls_ = 0;  // in a row, with nothing written between
    bool polled_since_tick_ = false;
    std::uint64_t last_tick_ = ~std::uint64_t{0};
};

}  // namespace host
