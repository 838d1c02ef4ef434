/*
 * Pins the arithmetic between microseconds and timer ticks, then the running clock. Ticks are
 * rounded down, so one counts only when it has fully passed.
 */
#include "machine/host/host_clock.h"

#include <gtest/gtest.h>

namespace {

using host::HostClock;

TEST(HostClock, TicksRunAt1193180Over65536ASecond) {
    struct Case {
        std::uint64_t microseconds;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        {0, 0},
        {54924, 0},  // one tick is 54925.4 microseconds
        {54926, 1},
        {1000000, 18},           // 18.2 a second
        {3600000000, 65543},     // 65543.3 an hour
        {86400000000, 1573040},  // 0x1800B0 a day, as the BIOS counts
        {86400000000 * 3, 4719120},
    };
    // Three days make 4719120.1 ticks, so the count runs on past a day without wrapping.
    for (const Case& c : cases) {
        EXPECT_EQ(HostClock::ticks_at(c.microseconds), c.ticks) << c.microseconds;
    }
}

TEST(HostClock, FirstMicrosecondOfATickStartsIt) {
    for (std::uint64_t tick : {1ull, 2ull, 17ull, 18ull, 255ull, 256ull, 65543ull, 1573040ull, 1573041ull}) {
        // Rounded up: tick 1 begins between 54925 and 54926, so 54926 is its first and 54925 still
        // gives 0.
        std::uint64_t first = HostClock::first_microsecond_of(tick);
        EXPECT_EQ(HostClock::ticks_at(first), tick) << tick;
        EXPECT_EQ(HostClock::ticks_at(first - 1), tick - 1) << tick;
    }
}

TEST(HostClock, NeverRunsBackwardAndTheNextTickIsNear) {
    HostClock clock;
    EXPECT_LT(clock.ticks(), HostClock::ticks_at(86400000000ull + 60000000ull));  // a minute of slack
    std::uint64_t last = clock.ticks();
    for (int i = 0; i < 1000; ++i) {
        std::uint64_t now = clock.ticks();
        EXPECT_GE(now, last);
        last = now;
        auto wait = clock.until_next_tick();
        EXPECT_GT(wait.count(), 0);
        // A whole tick rounded up is the longest wait, and even right on a tick it may not be
        // zero.
        EXPECT_LE(wait.count(), 54926);
    }
}

}  // namespace
