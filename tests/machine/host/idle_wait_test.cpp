// When the main thread sleeps: a tick read that the program makes while
// plainly waiting for the tick sleeps until the tick's moment or a key;
// every other look answers at once; a key poll repeated with nothing done
// between may sleep until a key.
#include "machine/host/idle_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Idle {
    Idle() {
        if (pipe(input) != 0) input[0] = input[1] = -1;
        idle.on_rest([this] { ++shown; });
        idle.on_input([this] { return input[0]; });
    }
    ~Idle() {
        close(input[0]);
        close(input[1]);
    }
    // Starts just after a tick's moment, so that a whole tick (55 ms) is
    // left before the next one.
    std::uint64_t fresh_tick() {
        std::uint64_t tick = clock.ticks();
        std::this_thread::sleep_until(clock.moment_of(tick + 1) + std::chrono::microseconds(200));
        return idle.read_ticks();
    }

    host::HostClock clock;
    host::SignalWatch signals;
    host::IdleWait idle{clock, signals};
    int input[2] = {-1, -1};
    int shown = 0;
};

// A read that found the tick after the fresh one come already, without
// waiting: the machine held the test up for a whole tick before it
// looked, and the round says nothing of the read. It is made again, a
// bounded number of times.
constexpr int most_rounds = 20;
bool held_up(std::uint64_t read, std::uint64_t fresh, bool waited) { return read == fresh + 1 && !waited; }

TEST(IdleWait, TickReadSleepsOnlyWhenTheProgramWaitsForTheTick) {
    struct Case {
        const char* name;
        std::function<void(Idle&)> between;  // what the program does between two reads
        bool sleeps;
    };
    const std::vector<Case> cases = {
        {"nothing (the player's first look)", [](Idle&) {}, false},
        {"a status draw", [](Idle& t) { t.idle.wrote(); }, false},
        {"an empty key poll, then the next token's speaker writes",
         [](Idle& t) {
             t.idle.empty_poll();
             t.idle.ports_written();
         },
         false},
        {"a key taken", [](Idle& t) { t.idle.key_found(); }, false},
        {"an empty key poll", [](Idle& t) { t.idle.empty_poll(); }, true},
        {"an empty key poll and a status draw",
         [](Idle& t) {
             t.idle.empty_poll();
             t.idle.wrote();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 1;; ++round) {
            Idle t;
            std::vector<Clock::time_point> waited_for;
            t.idle.on_tick_wait([&](Clock::time_point moment) { waited_for.push_back(moment); });
            std::uint64_t tick = t.fresh_tick();
            c.between(t);
            int shown_before = t.shown;
            std::uint64_t read = t.idle.read_ticks();
            if (held_up(read, tick, !waited_for.empty()) && round < most_rounds) continue;
            if (c.sleeps) {
                // Until the tick's own moment, not a little before, and the
                // screen and output brought out first; the sound told which
                // tick the program waits for.
                EXPECT_EQ(read, tick + 1);
                EXPECT_GE(Clock::now(), t.clock.moment_of(tick + 1));
                EXPECT_EQ(t.shown, shown_before + 1);
                EXPECT_EQ(waited_for, std::vector<Clock::time_point>{t.clock.moment_of(tick + 1)});
            } else {
                EXPECT_EQ(read, tick);
                EXPECT_EQ(t.shown, shown_before);
                EXPECT_TRUE(waited_for.empty());
            }
            break;
        }
    }
}

TEST(IdleWait, InputEndsTheTickSleep) {
    for (int round = 1;; ++round) {
        Idle t;
        bool waited = false;
        t.idle.on_tick_wait([&](Clock::time_point) { waited = true; });
        std::uint64_t tick = t.fresh_tick();
        t.idle.empty_poll();
        ASSERT_EQ(write(t.input[1], "k", 1), 1);
        std::uint64_t read = t.idle.read_ticks();
        if (held_up(read, tick, waited) && round < most_rounds) continue;
        // The key is there: the program must look at it within this tick.
        EXPECT_EQ(read, tick);
        break;
    }
}

TEST(IdleWait, KeyPollMaySleepOnlyWhenItRepeatsAnEmptyOne) {
    struct Case {
        const char* name;
        std::function<void(host::IdleWait&)> between;
        bool may_sleep;
    };
    const std::vector<Case> cases = {
        {"nothing (the start-up key wait)", [](host::IdleWait&) {}, true},
        {"something shown or written", [](host::IdleWait& idle) { idle.wrote(); }, false},
        {"a tick read", [](host::IdleWait& idle) { idle.read_ticks(); }, false},
        {"a key taken", [](host::IdleWait& idle) { idle.key_found(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Idle t;
        t.idle.wrote();  // the prompt
        EXPECT_FALSE(t.idle.empty_poll()) << "the first poll after output";
        c.between(t.idle);
        EXPECT_EQ(t.idle.empty_poll(), c.may_sleep);
    }
}

}  // namespace
