#pragma once

#include <cstdint>
#include <stdexcept>

#include "machine/clocked_ports.h"
#include "machine/io_ports.h"

namespace vm {

// Thrown when a run goes on longer in virtual time than its test allows: a
// program waiting for input nobody will give.
struct TimeLimitReached : std::runtime_error {
    TimeLimitReached() : std::runtime_error("virtual time limit reached") {}
};

// Virtual time, counted in the timer's input clocks (timer_clock_hz a second). It
// moves only when the program polls, by a fixed step, so runs repeat exactly.
class VirtualClock : public machine::PortClock {
public:
    static constexpr std::uint64_t clocks_per_second = machine::timer_clock_hz;
    static constexpr std::uint64_t clocks_per_tick = machine::timer_clocks_per_tick;

    VirtualClock(std::uint64_t start_clocks, std::uint64_t step_clocks, std::uint64_t limit_clocks)
        : now_clocks_(start_clocks), step_clocks_(step_clocks), limit_clocks_(start_clocks + limit_clocks) {}

    std::uint64_t now() const override { return now_clocks_; }
    std::uint64_t ticks() const { return now_clocks_ / clocks_per_tick; }

    // One poll of the program: time moves on by one step, whatever the
    // program did since the last.
    void poll() { advance_to(now_clocks_ + step_clocks_); }
    void poll(bool /*idle*/) override { poll(); }
    void advance_to(std::uint64_t clocks) {
        if (clocks > limit_clocks_) throw TimeLimitReached();
        if (clocks > now_clocks_) now_clocks_ = clocks;
    }

private:
    std::uint64_t now_clocks_;
    std::uint64_t step_clocks_;
    std::uint64_t limit_clocks_;
};

}  // namespace vm
