/*
 * Changes the handling of three signals for the lifetime of an OutputSignals object, then puts the
 * earlier handling back. The handler just stores a number in an atomic flag; acting on it waits
 * until ordinary code calls act_on_signals, so that has to be called regularly while sound is
 * written.
 */
#include "play/output_signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "machine/exit_status.h"

namespace play {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

std::atomic<int> noted_signal{0};

void note(int number) {
    int none = 0;
    // Only a zero flag is replaced, so the first signal stays noted until act_on_signals clears
    // it.
    noted_signal.compare_exchange_strong(none, number);
}

struct sigaction previous_pipe {};
struct sigaction previous_cpu {};
struct sigaction previous_file_size {};

void take(int number, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write held up by a reader comes back to be acted on.
    action.sa_flags = 0;
    sigaction(number, &action, previous);
}

}  // namespace

OutputSignals::OutputSignals() {
    take(SIGPIPE, note, &previous_pipe);
    take(SIGXCPU, note, &previous_cpu);
    take(SIGXFSZ, SIG_IGN, &previous_file_size);
}

OutputSignals::~OutputSignals() {
    sigaction(SIGPIPE, &previous_pipe, nullptr);
    sigaction(SIGXCPU, &previous_cpu, nullptr);
    sigaction(SIGXFSZ, &previous_file_size, nullptr);
}

void act_on_signals(host::SignalWatch& signals) {
    signals.act();
    if (int number = noted_signal.exchange(0); number != 0) {
        if (signals.actions() != nullptr) signals.actions()->terminate(number);
        // Reached when no actions are set, or if terminate returns.
        std::exit(machine::signal_exit_status(number));
    }
}

}  // namespace play
