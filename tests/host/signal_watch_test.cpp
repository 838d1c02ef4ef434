/*
 * Raises real signals in the test process and checks that the watch holds them until act() or
 * wait() hands them to its SignalActions. The fixture's actions note each call in order, or throw
 * for a termination. Further tests cover the descriptor a wait also watches and the handler in
 * place once the watch is destroyed.
 */
#include "machine/host/signal_watch.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Carries the signal number out of act(), since terminate() may not return and a real exit would
// end the test run.
struct Ended {
    int signal_number;
};

// Notes what it is asked to do; a termination ends only the test's call.
class NotedActions : public host::SignalActions {
public:
    [[noreturn]] void terminate(int signal_number) override { throw Ended{signal_number}; }
    void suspend() override { noted.push_back("suspend"); }
    void resume() override { noted.push_back("resume"); }
    void resize() override { noted.push_back("resize"); }
    std::vector<std::string> noted;
};

struct Watched : ::testing::Test {
    Watched() { watch.set_actions(&actions); }
    host::SignalWatch watch;
    NotedActions actions;
};

TEST_F(Watched, EndingSignalsTerminateWithTheirNumber) {
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        raise(number);  // noted only: the process goes on
        try {
            watch.act();
            ADD_FAILURE() << "signal " << number << " did not end the run";
        } catch (const Ended& ended) {
            EXPECT_EQ(ended.signal_number, number);
        }
    }
    // A number still pending after the throw would throw Ended again here and fail the test.
    watch.act();  // nothing left to act on
    EXPECT_TRUE(actions.noted.empty());
}

TEST_F(Watched, ResizeAndContinueRedraw) {
    raise(SIGWINCH);
    watch.act();
    // The first call used the resize up, so this one must add no second note.
    watch.act();
    raise(SIGCONT);
    raise(SIGWINCH);  // taken care of by the resume
    watch.act();
    EXPECT_EQ(actions.noted, (std::vector<std::string>{"resize", "resume"}));
}

TEST_F(Watched, ASignalEndsAWaitAtOnce) {
    // However long the wait was to be, the signal is acted on when it comes.
    std::thread sender([] {
        std::this_thread::sleep_for(50ms);
        // Sent to the process, so either thread may take it; the wait has to end in both cases.
        kill(getpid(), SIGWINCH);
    });
    auto start = std::chrono::steady_clock::now();
    watch.wait(-1, 0, std::chrono::microseconds(60s));
    auto waited = std::chrono::steady_clock::now() - start;
    sender.join();
    // Far above the 50 ms delay, so a slow machine passes, yet half of what an uninterrupted wait
    // would take.
    EXPECT_LT(waited, 30s);
    EXPECT_EQ(actions.noted, (std::vector<std::string>{"resize"}));
}

TEST_F(Watched, WaitSaysWhenTheDescriptorIsReady) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(watch.wait(ends[0], POLLIN, 0us), 0);
    ASSERT_EQ(write(ends[1], "k", 1), 1);
    EXPECT_NE(watch.wait(ends[0], POLLIN, std::chrono::microseconds(60s)) & POLLIN, 0);
    close(ends[0]);
    close(ends[1]);
}

// No fixture here: its watch would already be in place when the handler is first read.
TEST(SignalWatch, GivesTheSignalsBackWhenGone) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    { host::SignalWatch watch; }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
