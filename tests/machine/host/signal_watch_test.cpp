#include "machine/host/signal_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Ended {
    int signal_number;
};

// Notes what it is asked to do; a termination ends only the test's call.
class NotedActions : public host::SignalActions {
public:
    [[noreturn]] void terminate(int signal_number) override { throw Ended{signal_number}; }
    void suspend() override { noted.push_back("suspend"); }
    void resume() override {
        noted.push_back("resume");
        // As a terminal resized while the screen is drawn again.
        if (resize_while_resuming) raise(SIGWINCH);
    }
    void resize() override { noted.push_back("resize"); }
    std::vector<std::string> noted;
    bool resize_while_resuming = false;
};

// How long a wait with nothing to wake it took.
std::chrono::steady_clock::duration timed_wait(host::SignalWatch& watch, int fd, std::chrono::microseconds timeout) {
    auto start = std::chrono::steady_clock::now();
    short ready = watch.wait(fd, POLLIN, timeout);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ready, 0);
    return waited;
}

struct Watched : ::testing::Test {
    Watched() { watch.set_actions(&actions); }
    host::SignalWatch watch;
    NotedActions actions;
};

TEST_F(Watched, EndingSignalsTerminateWithTheirNumber) {
    // Every signal whose default would end the process, bar the faults and
    // the core-dumping limits, which the crash guard takes.
    for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                       SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
        raise(number);  // noted only: the process goes on
        try {
            watch.act();
            ADD_FAILURE() << "signal " << number << " did not end the run";
        } catch (const Ended& ended) {
            EXPECT_EQ(ended.signal_number, number);
        }
    }
    watch.act();  // nothing left to act on
    EXPECT_TRUE(actions.noted.empty());
}

TEST_F(Watched, ResizeAndContinueRedraw) {
    raise(SIGWINCH);
    watch.act();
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
        kill(getpid(), SIGWINCH);
    });
    auto start = std::chrono::steady_clock::now();
    watch.wait(-1, 0, std::chrono::microseconds(60s));
    auto waited = std::chrono::steady_clock::now() - start;
    sender.join();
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

TEST_F(Watched, SleepsInItsWaitsAfterAnySequenceOfSignals) {
    // Whatever came before, a wait with nothing to wake it sleeps its time
    // (a lower bound: a busy machine only makes it longer).
    struct Sequence {
        const char* name;
        std::function<void(Watched&)> send;
    };
    const Sequence sequences[] = {
        {"nothing", [](Watched&) {}},
        {"a resize acted on outside a wait",
         [](Watched& t) {
             raise(SIGWINCH);
             t.watch.act();
         }},
        {"a resize during a wait",
         [](Watched& t) {
             std::thread sender([] {
                 std::this_thread::sleep_for(20ms);
                 kill(getpid(), SIGWINCH);
             });
             t.watch.wait(-1, 0, std::chrono::microseconds(60s));
             sender.join();
         }},
        {"a resize while resuming",
         [](Watched& t) {
             t.actions.resize_while_resuming = true;
             raise(SIGCONT);
             t.watch.act();
             t.actions.resize_while_resuming = false;
         }},
        {"a resize while resuming in a wait",
         [](Watched& t) {
             t.actions.resize_while_resuming = true;
             raise(SIGCONT);
             t.watch.wait(-1, 0, 0us);
             t.actions.resize_while_resuming = false;
         }},
    };
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    for (const Sequence& sequence : sequences) {
        sequence.send(*this);
        for (int fd : {-1, ends[0]}) {
            EXPECT_GE(timed_wait(watch, fd, 100ms), 100ms) << "after " << sequence.name << ", fd " << fd;
        }
    }
    close(ends[0]);
    close(ends[1]);
}

TEST(SignalWatch, SleepsInItsWaitsAfterAStopAndAContinue) {
    // Stopped for real, in a child of its own that this process continues,
    // as a shell's fg does.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A process group of its own, which is not orphaned: the stop is
        // not dropped however the tests were started.
        setpgid(0, 0);
        host::SignalWatch watch;
        NotedActions actions;
        watch.set_actions(&actions);
        raise(SIGTSTP);
        watch.act();
        if (actions.noted != std::vector<std::string>{"suspend", "resume"}) _exit(2);
        for (int i = 0; i < 3; ++i) {
            if (timed_wait(watch, -1, 100ms) < 100ms) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    bool stopped = false;
    while (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
        stopped = true;
        kill(child, SIGCONT);
    }
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a wait did not sleep, 2: not suspended and resumed";
}

TEST(SignalWatch, GivesTheSignalsBackWhenGone) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    { host::SignalWatch watch; }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
