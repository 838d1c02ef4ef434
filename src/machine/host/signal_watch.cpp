#include "machine/host/signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "machine/exit_status.h"
#include "machine/host/signal_table.h"

namespace host {

namespace {

using signal_table::Treatment;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free flags");

// What the handler noted, for the machine to take.
std::atomic<int> ending_signal{0};
std::atomic<int> stop_asked{0};
std::atomic<int> continued{0};
std::atomic<int> resized{0};
// A byte lands here for every signal, so that a wait for a key or a stream
// wakes up at once, however close before it the signal came. Only a wait
// that finds it readable empties it: the flags tell what came, the bytes
// only wake.
int wakeup_pipe[2] = {-1, -1};
struct sigaction previous_actions[NSIG];

// Calls take(number, treatment) for every signal the watch notes.
template <typename Take>
void for_each_watched(Take take) {
    for (const signal_table::Use& use : signal_table::uses) {
        if (signal_table::noted(use.treatment)) take(use.number, use.treatment);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) take(number, Treatment::ends);
}

void note_signal(int number) {
    int saved_errno = errno;
    switch (number) {
        case SIGTSTP:
            stop_asked.store(1);
            break;
        case SIGCONT:
            continued.store(1);
            break;
        case SIGWINCH:
            resized.store(1);
            break;
        default: {
            // The first ending signal is the one the run ends with.
            int none = 0;
            ending_signal.compare_exchange_strong(none, number);
            break;
        }
    }
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wakeup_pipe[1], &byte, 1);
    errno = saved_errno;
}

void set_action(int number, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for_each_watched([&](int other, Treatment) { sigaddset(&action.sa_mask, other); });
    // No SA_RESTART: a blocking read or write returns, so that the signal
    // is acted on at once.
    action.sa_flags = 0;
    sigaction(number, &action, previous);
}

void drain_wakeups() {
    char bytes[64];
    while (::read(wakeup_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

timespec timespec_of(std::chrono::nanoseconds span) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

}  // namespace

SignalWatch::SignalWatch() {
    if (wakeup_pipe[0] < 0 && pipe2(wakeup_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wakeup_pipe[0] = wakeup_pipe[1] = -1;
    for_each_watched([](int number, Treatment) { set_action(number, note_signal, &previous_actions[number]); });
}

SignalWatch::~SignalWatch() {
    for_each_watched([](int number, Treatment) { sigaction(number, &previous_actions[number], nullptr); });
}

void SignalWatch::act() { act_on_noted(); }

// Whether there was anything to act on.
bool SignalWatch::act_on_noted() {
    if (ending_signal.load() == 0 && stop_asked.load() == 0 && continued.load() == 0 && resized.load() == 0) {
        return false;
    }
    if (int number = ending_signal.exchange(0); number != 0) {
        if (actions_ != nullptr) actions_->terminate(number);
        std::exit(machine::signal_exit_status(number));
    }
    if (stop_asked.exchange(0) != 0) {
        if (actions_ != nullptr) actions_->suspend();
        // Stop as the default action would, then take our handler back.
        struct sigaction ours {};
        set_action(SIGTSTP, SIG_DFL, &ours);
        std::raise(SIGTSTP);
        sigaction(SIGTSTP, &ours, nullptr);
        continued.store(1);  // also when nothing stopped us (an orphaned process group)
    }
    if (continued.exchange(0) != 0) {
        resized.store(0);  // resuming looks at the size anyway
        if (actions_ != nullptr) actions_->resume();
    }
    if (resized.exchange(0) != 0 && actions_ != nullptr) actions_->resize();
    // A signal while we stopped or redrew.
    act_on_noted();
    return true;
}

short SignalWatch::wait(int fd, short events, std::chrono::microseconds timeout) {
    if (act_on_noted()) return 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = timeout.count() >= 0 ? Clock::now() + timeout : Clock::time_point::max();
    for (;;) {
        pollfd watch[2] = {{wakeup_pipe[0], POLLIN, 0}, {fd, events, 0}};
        timespec limit{};
        timespec* limit_pointer = nullptr;
        if (timeout.count() >= 0) {
            limit = timespec_of(std::max(Clock::duration::zero(), deadline - Clock::now()));
            limit_pointer = &limit;
        }
        int ready = ppoll(watch, fd >= 0 ? 2 : 1, limit_pointer, nullptr);
        int poll_errno = errno;
        // Emptied before the flags are taken: a signal from here on leaves
        // a byte for the next wait, and no byte outlives the flags it was
        // written for, which would wake every wait at once for ever.
        if (ready > 0 && (watch[0].revents & POLLIN) != 0) drain_wakeups();
        bool acted = act_on_noted();
        if (ready > 0 && fd >= 0 && watch[1].revents != 0) return watch[1].revents;
        // A byte whose flags were already taken (a signal during an action,
        // the continuation after a stop) only woke us: sleep on.
        if (acted || ready == 0 || Clock::now() >= deadline) return 0;
        if (ready < 0 && poll_errno != EINTR) return 0;
    }
}

}  // namespace host
