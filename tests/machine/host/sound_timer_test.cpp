#include "machine/host/sound_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = host::SoundTimer::Clock;

TEST(SteadyTimer, APostponedSleepEndsNoEarlierAndAWakeEndsItAtOnce) {
    host::SteadyTimer timer;
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // Ends by its moment.
    Clock::time_point until = Clock::now() + 20ms;
    while (Clock::now() < until) timer.sleep_until(lock, until);

    // Moved on while asleep, as the sound thread's wake is: it sleeps
    // once, through the first moment, to the later one.
    Clock::time_point wake_at = Clock::now() + 30ms;
    Clock::time_point later = wake_at + 150ms;
    int sleeps = 0;
    Clock::time_point woke;
    std::thread sleeper([&] {
        std::unique_lock sleeping(mutex);
        while (Clock::now() < wake_at) {
            ++sleeps;
            timer.sleep_until(sleeping, wake_at);
        }
        woke = Clock::now();
    });
    lock.unlock();
    std::this_thread::sleep_for(5ms);
    lock.lock();
    wake_at = later;
    timer.postpone(later);
    lock.unlock();
    sleeper.join();
    EXPECT_GE(woke, later);
    EXPECT_EQ(sleeps, 1);

    // Woken: at once, long before its moment.
    Clock::time_point asleep_from = Clock::now();
    std::thread waker([&] {
        std::this_thread::sleep_for(20ms);
        std::lock_guard waking(mutex);
        timer.wake();
    });
    lock.lock();
    timer.sleep_until(lock, Clock::time_point::max());
    lock.unlock();
    waker.join();
    EXPECT_LT(Clock::now() - asleep_from, 10s);
}

}  // namespace
