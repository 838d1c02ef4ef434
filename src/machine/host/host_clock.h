#pragma once

#include <chrono>
#include <cstdint>

namespace host {

// The BIOS tick count from the host's clock: local time of day when the
// run starts, then steady time, so that it never runs backward (a clock
// set back or a change of daylight saving time cannot stall a tune).
class HostClock {
public:
    HostClock();

    // Ticks since local midnight of the day the run started; it does not
    // wrap at midnight.
    std::uint64_t ticks() const;
    // How long until ticks() next grows.
    std::chrono::microseconds until_next_tick() const;
    // The steady clock's moment at which ticks() reaches tick.
    std::chrono::steady_clock::time_point moment_of(std::uint64_t tick) const;

    // Tick arithmetic: 1193180 / 65536 ticks a second, reduced to integers.
    static std::uint64_t ticks_at(std::uint64_t microseconds);
    static std::uint64_t first_microsecond_of(std::uint64_t tick);

private:
    std::uint64_t now_microseconds() const;

    std::uint64_t start_microseconds_ = 0;  // since local midnight
    std::chrono::steady_clock::time_point start_;
};

}  // namespace host
