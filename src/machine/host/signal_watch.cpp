#include "machine/host/signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

namespace host {

namespace {

constexpr int watched_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int exit_status_base = 128;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free flags");

// What the handler noted, for the machine to take.
std::atomic<int> ending_signal{0};
std::atomic<int> stop_asked{0};
std::atomic<int> continued{0};
std::atomic<int> resized{0};
// A byte lands here for every signal, so that a wait for a key or a stream
// wakes up at once, however close before it the signal came.
int wakeup_pipe[2] = {-1, -1};
struct sigaction previous_actions[std::size(watched_signals)];

void note_signal(int number) {
    int saved_errno = errno;
    switch (number) {
        case SIGTSTP: stop_asked.store(1); break;
        case SIGCONT: continued.store(1); break;
        case SIGWINCH: resized.store(1); break;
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
    for (int other : watched_signals) sigaddset(&action.sa_mask, other);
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

}  // namespace

SignalWatch::SignalWatch() {
    if (wakeup_pipe[0] < 0 && pipe2(wakeup_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wakeup_pipe[0] = wakeup_pipe[1] = -1;
    for (std::size_t i = 0; i < std::size(watched_signals); ++i) {
        set_action(watched_signals[i], note_signal, &previous_actions[i]);
    }
}

SignalWatch::~SignalWatch() {
    for (std::size_t i = 0; i < std::size(watched_signals); ++i) {
        sigaction(watched_signals[i], &previous_actions[i], nullptr);
    }
}

void SignalWatch::act() {
    if (ending_signal.load() == 0 && stop_asked.load() == 0 && continued.load() == 0 && resized.load() == 0) return;
    // Empty the pipe before taking the flags: a signal after this point
    // leaves a byte for the next wait.
    drain_wakeups();
    if (int number = ending_signal.exchange(0); number != 0) {
        if (actions_ != nullptr) actions_->terminate(number);
        std::exit(exit_status_base + number);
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
    // An ending signal while we stopped or redrew.
    if (ending_signal.load() != 0) act();
}

short SignalWatch::wait(int fd, short events, std::chrono::microseconds timeout) {
    act();
    pollfd watch[2] = {{wakeup_pipe[0], POLLIN, 0}, {fd, events, 0}};
    timespec limit{};
    timespec* limit_pointer = nullptr;
    if (timeout.count() >= 0) {
        limit.tv_sec = static_cast<time_t>(timeout.count() / 1000000);
        limit.tv_nsec = static_cast<long>(timeout.count() % 1000000) * 1000;
        limit_pointer = &limit;
    }
    int ready = ppoll(watch, fd >= 0 ? 2 : 1, limit_pointer, nullptr);
    act();
    return ready > 0 && fd >= 0 ? watch[1].revents : 0;
}

}  // namespace host
