/*
 * Sleeps by polling a timerfd for the moment and an eventfd for wake(), with the caller's mutex
 * released meanwhile. Since the timer lives in the kernel, postpone() can move it under a running
 * poll. If the descriptors or arming fail, a condition variable does the sleeping.
 */
#include "machine/host/sound_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace host {

SteadyTimer::SteadyTimer() {
    // The steady clock is CLOCK_MONOTONIC.
    timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Both or neither: one alone is closed, so testing either descriptor later tells for the pair.
    if (timer_fd_ < 0 || wake_fd_ < 0) {
        if (timer_fd_ >= 0) close(timer_fd_);
        if (wake_fd_ >= 0) close(wake_fd_);
        timer_fd_ = wake_fd_ = -1;
    }
}

SteadyTimer::~SteadyTimer() {
    if (timer_fd_ >= 0) close(timer_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
}

bool SteadyTimer::arm(Clock::time_point moment) {
    // Left all zero for max(), which disarms the timer, so that only wake() ends the sleep.
    itimerspec setting{};
    if (moment != Clock::time_point::max()) {
        auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
        if (since <= 0) since = 1;  // zero would disarm it
        setting.it_value.tv_sec = static_cast<time_t>(since / 1000000000);
        setting.it_value.tv_nsec = static_cast<long>(since % 1000000000);
    }
    // Absolute, so a moment already past expires at once.
    return timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &setting, nullptr) == 0;
}

void SteadyTimer::sleep_until(std::unique_lock<std::mutex>& lock, Clock::time_point moment) {
    if (timer_fd_ < 0 || !arm(moment)) {
        if (moment == Clock::time_point::max()) {
            woken_.wait(lock);
        } else {
            woken_.wait_until(lock, moment);
        }
        return;
    }
    // Set before unlocking, so that postpone(), called under the mutex, sees the sleep. A wake()
    // arriving before the poll stays counted in the eventfd and is not lost.
    asleep_ = true;
    lock.unlock();
    pollfd watched[] = {{timer_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (poll(watched, 2, -1) < 0 && errno == EINTR) {
    }
    // Clears both for the next sleep; being non-blocking, the one that did not fire returns at
    // once.
    std::uint64_t count = 0;
    [[maybe_unused]] auto expired = read(timer_fd_, &count, sizeof count);
    [[maybe_unused]] auto woken = read(wake_fd_, &count, sizeof count);
    lock.lock();
    asleep_ = false;
}

void SteadyTimer::wake() {
    woken_.notify_all();
    if (wake_fd_ < 0) return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one);
}

void SteadyTimer::postpone(Clock::time_point moment) {
    // Setting the timer again clears an expiry the sleeper has not seen.
    if (asleep_) arm(moment);
}

}  // namespace host
