#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host {

// The sound thread's clock and its sleep, apart from the thread so that a
// test can run it on a clock of its own.
class SoundTimer {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~SoundTimer() = default;

    virtual Clock::time_point now() = 0;
    // With lock held; it is released while asleep. Returns by moment (never
    // for Clock::time_point::max()), after wake(), or for no reason.
    virtual void sleep_until(std::unique_lock<std::mutex>& lock, Clock::time_point moment) = 0;
    // Ends any sleep; with the sleeper's mutex held.
    virtual void wake() = 0;
};

// The steady clock.
class SteadyTimer final : public SoundTimer {
public:
    Clock::time_point now() override { return Clock::now(); }
    void sleep_until(std::unique_lock<std::mutex>& lock, Clock::time_point moment) override {
        if (moment == Clock::time_point::max()) {
            woken_.wait(lock);
        } else {
            woken_.wait_until(lock, moment);
        }
    }
    void wake() override { woken_.notify_all(); }

private:
    std::condition_variable woken_;
};

}  // namespace host
