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
    // A sleep under way ends at moment instead, later than it would have,
    // without waking the sleeper before; with the sleeper's mutex held.
    // (Where that cannot be done, the sleeper wakes at the earlier moment
    // and sleeps again.)
    virtual void postpone(Clock::time_point) {}
};

// The steady clock. Asleep on a timer that another thread can set later
// without waking it.
class SteadyTimer final : public SoundTimer {
public:
    SteadyTimer();
    ~SteadyTimer() override;
    SteadyTimer(const SteadyTimer&) = delete;
    SteadyTimer& operator=(const SteadyTimer&) = delete;

    Clock::time_point now() override { return Clock::now(); }
    void sleep_until(std::unique_lock<std::mutex>& lock, Clock::time_point moment) override;
    void wake() override;
    void postpone(Clock::time_point moment) override;

private:
    // A timer of the steady clock and a wake-up; without them (out of
    // descriptors), a condition variable.
    bool arm(Clock::time_point moment);

    int timer_fd_ = -1;
    int wake_fd_ = -1;
    bool asleep_ = false;
    std::condition_variable woken_;
};

}  // namespace host
