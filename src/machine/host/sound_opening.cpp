/*
 * Opens a sound output on a helper thread while the caller keeps handling signals for a bounded
 * time. Both sides share an Opening under its mutex: the helper either hands its output over or
 * finds the wait given up and destroys the output itself. An eventfd wakes the waiter once done is
 * set. A finished helper is joined, and one still running is left behind, as also happens when a
 * signal ends the run during the wait.
 */
#include "machine/host/sound_opening.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "machine/exit_status.h"
#include "machine/host/left_behind.h"
#include "machine/host/signals_blocked.h"
#include "machine/unique_fd.h"

namespace host {

namespace {

// How often the wait looks without an eventfd to wake it.
constexpr std::chrono::milliseconds unwoken_look{10};

// Between the opening thread and the waiting one; the thread keeps it
// alive after a wait that gave up.
struct Opening {
    // Guards output, done and given_up, so that handing over and giving up cannot cross.
    std::mutex mutex;
    std::unique_ptr<SoundOutput> output;
    bool done = false;
    bool given_up = false;
    machine::UniqueFd done_event{eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

// While the opening thread runs, an end of the run leaves it behind
// first: static destructors must not run under it.
class WhileOpening final : public SignalActions {
public:
    // Must be built after the thread has started, since terminate() leaves that thread behind.
    WhileOpening(SignalWatch& signals, std::thread& opener)
        : signals_(signals), opener_(opener), previous_(signals.actions()) {
        signals_.set_actions(this);
    }
    ~WhileOpening() override { signals_.set_actions(previous_); }
    WhileOpening(const WhileOpening&) = delete;
    WhileOpening& operator=(const WhileOpening&) = delete;

    [[noreturn]] void terminate(int signal_number) override {
        // Restored first, so that whatever ends the run from here on no longer comes back to this
        // object.
        signals_.set_actions(previous_);
        leave_behind(opener_);
        if (previous_ != nullptr) previous_->terminate(signal_number);
        std::exit(machine::signal_exit_status(signal_number));
    }
    void suspend() override {
        if (previous_ != nullptr) previous_->suspend();
    }
    void resume() override {
        if (previous_ != nullptr) previous_->resume();
    }
    void resize() override {
        if (previous_ != nullptr) previous_->resize();
    }

private:
    SignalWatch& signals_;
    std::thread& opener_;
    SignalActions* previous_;
};

}  // namespace

std::unique_ptr<SoundOutput> open_within(std::function<std::unique_ptr<SoundOutput>()> open,
                                         std::chrono::milliseconds bound, SignalWatch& signals) {
    auto opening = std::make_shared<Opening>();
    std::thread opener;
    {
        // A new thread inherits the mask of the one that starts it; the scope ends before the
        // wait, which needs the signals deliverable again.
        SignalsBlocked blocked;
        opener = std::thread([opening, open = std::move(open)] {
            std::unique_ptr<SoundOutput> output = open();
            {
                std::lock_guard lock(opening->mutex);
                if (!opening->given_up) opening->output = std::move(output);
                opening->done = true;
            }
            output.reset();  // given up on: nobody else will close it
            // Written after done is set, so a waiter woken by it finds the result at its next
            // look.
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t ignored = ::write(opening->done_event.get(), &one, sizeof one);
        });
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + bound;
    {
        WhileOpening actions(signals, opener);
        for (;;) {
            {
                std::lock_guard lock(opening->mutex);
                if (opening->done) break;
                if (Clock::now() >= deadline) {
                    opening->given_up = true;
                    break;
                }
            }
            // Rounded up: with 400 ns left this waits 1 µs, where rounding down would spin on
            // waits of zero.
            auto wait = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
            if (!opening->done_event.valid()) wait = std::min<std::chrono::microseconds>(wait, unwoken_look);
            // The deadline may pass between the check above and the subtraction, leaving a
            // negative wait.
            signals.wait(opening->done_event.get(), POLLIN, std::max(wait, std::chrono::microseconds::zero()));
        }
    }
    // Read afresh, since the helper may finish just after the wait gave up: it is then joined, and
    // the result is null because the output was not handed over.
    bool done = false;
    {
        std::lock_guard lock(opening->mutex);
        done = opening->done;
    }
    if (!done) {
        leave_behind(opener);
        return nullptr;
    }
    opener.join();
    // Needs no lock: the join has ordered all the helper's writes before this read.
    return std::move(opening->output);
}

std::string chosen_sound_device() {
    const char* chosen = std::getenv("PCTUNE_DEVICE");
    return chosen != nullptr && *chosen != '\0' ? chosen : "default";
}

}  // namespace host
