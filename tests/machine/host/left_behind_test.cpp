#include "machine/host/left_behind.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "in_child.h"

namespace {

int ends_pipe[2];
int output_pipe[2];

TEST(LeftBehind, TheProcessEndsAtOnceWithItsStatusAndItsOutput) {
    // A thread that never ends by itself, and an end registered before it
    // was left behind, as static destructors are: the end is not held up,
    // that end does not run, the status stays and buffered output still
    // comes out.
    ASSERT_EQ(pipe(ends_pipe), 0);
    ASSERT_EQ(pipe(output_pipe), 0);
    int status = status_of_child([]() -> int {
        std::atexit([] { [[maybe_unused]] ssize_t ignored = write(ends_pipe[1], "e", 1); });
        static std::mutex mutex;
        static std::condition_variable never;
        std::thread stuck([] {
            std::unique_lock lock(mutex);
            never.wait(lock, [] { return false; });
        });
        host::leave_behind(stuck);
        dup2(output_pipe[1], STDOUT_FILENO);
        std::printf("buffered");  // no new line: held by any buffering
        std::exit(7);             // as a return from main does
    });
    EXPECT_EQ(exit_code_of(status), 7);
    close(ends_pipe[1]);
    close(output_pipe[1]);
    char byte = 0;
    EXPECT_EQ(read(ends_pipe[0], &byte, 1), 0) << "an end registered earlier ran";
    char output[16] = {};
    EXPECT_EQ(std::string(output,
                          static_cast<std::size_t>(std::max<ssize_t>(0, read(output_pipe[0], output, sizeof output)))),
              "buffered");
    close(ends_pipe[0]);
    close(output_pipe[0]);
}

}  // namespace
