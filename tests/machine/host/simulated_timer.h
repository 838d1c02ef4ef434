#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "machine/host/sound_timer.h"

// Time that moves only when the test moves it: the sound thread sleeps
// until the test's time reaches its moment, so that an hour of sound runs
// in seconds. advance() returns when the thread is asleep again.
class SimulatedTimer final : public host::SoundTimer {
public:
    explicit SimulatedTimer(Clock::time_point start) : now_(start) {}

    Clock::time_point now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleep_until(std::unique_lock<std::mutex>& outer, Clock::time_point moment) override {
        std::unique_lock lock(mutex_);
        ++sleeps_;
        asleep_until_ = moment;
        woken_ = false;
        changed_.notify_all();
        outer.unlock();
        changed_.wait(lock, [&] { return woken_ || now_ >= asleep_until_; });
        asleep_until_ = Clock::time_point::min();
        lock.unlock();
        outer.lock();
    }
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        asleep_until_ = Clock::time_point::min();
        changed_.notify_all();
    }

    void postpone(Clock::time_point moment) override {
        std::lock_guard lock(mutex_);
        if (!asleep()) return;
        asleep_until_ = moment;
        changed_.notify_all();
    }

    // Moves time on to until, stopping at every moment the thread wakes
    // for and letting it run until it sleeps again.
    void advance(Clock::time_point until) {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return asleep(); });
            if (asleep_until_ > until) break;
            now_ = asleep_until_;
            asleep_until_ = Clock::time_point::min();
            changed_.notify_all();
        }
        now_ = until;
    }
    // After wake(): lets the thread run until it sleeps again.
    void settle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return asleep(); });
    }

    // How often the thread has gone to sleep.
    long sleeps() {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

private:
    bool asleep() const { return asleep_until_ != Clock::time_point::min() && !woken_; }

    std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point now_;
    Clock::time_point asleep_until_ = Clock::time_point::min();
    bool woken_ = false;
    long sleeps_ = 0;
};
