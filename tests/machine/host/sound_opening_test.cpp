#include "machine/host/sound_opening.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "in_child.h"
#include "recording_output.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An opener that gives a recording output, once released when it holds.
struct Opener {
    std::unique_ptr<host::SoundOutput> operator()() const {
        if (hold) record->wait_for([&] { return record->released; });
        return std::make_unique<RecordingOutput>(record, 240, 1920);
    }
    std::shared_ptr<OutputRecord> record = std::make_shared<OutputRecord>();
    bool hold = false;
};

TEST(OpenWithin, ADeviceThatOpensIsTaken) {
    host::SignalWatch signals;
    Opener opener;
    Clock::time_point before = Clock::now();
    std::unique_ptr<host::SoundOutput> output = host::open_within(opener, 60s, signals);
    EXPECT_NE(output, nullptr);
    EXPECT_LT(Clock::now() - before, 30s);  // it did not wait out its bound
}

TEST(OpenWithin, ADeviceThatBlocksIsGivenUpAndClosedWhenItOpensAtLast) {
    // In a child: the opening thread is left behind.
    int status = status_of_child([]() -> int {
        host::SignalWatch signals;
        Opener opener{.hold = true};
        Clock::time_point before = Clock::now();
        if (host::open_within(opener, 100ms, signals) != nullptr) return 2;
        if (Clock::now() - before < 100ms) return 3;
        opener.record->release();
        return opener.record->wait_for([&] { return opener.record->gone; }) ? 0 : 4;
    });
    EXPECT_EQ(exit_code_of(status), 0) << "2 an output, 3 gave up early, 4 the late output left open";
}

TEST(OpenWithin, SignalsAreActedOnWhileADeviceBlocks) {
    // A resize is acted on and the wait goes on; SIGTERM ends the run with
    // its status though the opening thread is stuck for good.
    int status = status_of_child([]() -> int {
        host::SignalWatch signals;
        struct Resized : host::SignalActions {
            [[noreturn]] void terminate(int) override { _exit(2); }  // not taken: no actions past the opening
            void suspend() override {}
            void resume() override {}
            void resize() override { ++resizes; }
            int resizes = 0;
        } actions;
        signals.set_actions(&actions);
        Opener opener{.hold = true};
        std::thread sender([&] {
            std::this_thread::sleep_for(20ms);
            kill(getpid(), SIGWINCH);
            std::this_thread::sleep_for(20ms);
            opener.record->release();
        });
        std::unique_ptr<host::SoundOutput> output = host::open_within(opener, 60s, signals);
        sender.join();
        if (output == nullptr || actions.resizes != 1) return 3;
        signals.set_actions(nullptr);

        Opener stuck{.hold = true};
        std::thread ender([] {
            std::this_thread::sleep_for(20ms);
            kill(getpid(), SIGTERM);
        });
        ender.detach();
        host::open_within(stuck, 60s, signals);
        return 4;
    });
    EXPECT_EQ(exit_code_of(status), 128 + SIGTERM) << "3 the resize or the output lost, 4 SIGTERM not acted on";
}

}  // namespace
