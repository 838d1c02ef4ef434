/*
 * Counts PC timer ticks, about 18.2 a second, from local midnight of the day the clock was made.
 * The time of day is read once and steady time added to it, so later changes of the system clock
 * have no effect and the count runs on past midnight.
 */
#include "machine/host/host_clock.h"

#include <algorithm>
#include <ctime>

namespace host {

namespace {
// 1193180 / 65536 ticks a second is 59659 ticks per 3276800000 microseconds.
constexpr std::uint64_t ticks_per_span = 59659;
constexpr std::uint64_t microseconds_per_span = 3276800000;
}  // namespace

HostClock::HostClock() : start_(std::chrono::steady_clock::now()) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    std::uint64_t seconds = static_cast<std::uint64_t>(local.tm_hour) * 3600 +
                            static_cast<std::uint64_t>(local.tm_min) * 60 +
                            static_cast<std::uint64_t>(std::min(local.tm_sec, 59));  // a leap second stays at :59
    start_microseconds_ = seconds * 1000000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

std::uint64_t HostClock::ticks_at(std::uint64_t microseconds) {
    // Rounds down; the product fits 64 bits for more than nine years of microseconds.
    return microseconds * ticks_per_span / microseconds_per_span;
}

std::uint64_t HostClock::first_microsecond_of(std::uint64_t tick) {
    // Rounds up, to match ticks_at: tick 1 falls at 54925.49, so this gives 54926, the first
    // microsecond for which ticks_at returns 1.
    return (tick * microseconds_per_span + ticks_per_span - 1) / ticks_per_span;
}

std::uint64_t HostClock::now_microseconds() const {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return start_microseconds_ +
           static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::uint64_t HostClock::ticks() const { return ticks_at(now_microseconds()); }

std::chrono::microseconds HostClock::until_next_tick() const {
    std::uint64_t now = now_microseconds();
    // The next tick starts strictly after now, so the wait is at least one microsecond.
    std::uint64_t next = first_microsecond_of(ticks_at(now) + 1);
    return std::chrono::microseconds(static_cast<std::int64_t>(next - now));
}

std::chrono::steady_clock::time_point HostClock::moment_of(std::uint64_t tick) const {
    // Signed, since a tick earlier than the start gives a moment before start_.
    auto since_start =
        static_cast<std::int64_t>(first_microsecond_of(tick)) - static_cast<std::int64_t>(start_microseconds_);
    return start_ + std::chrono::microseconds(since_start);
}

}  // namespace host
