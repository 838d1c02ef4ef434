/*
 * Checks that text sent to standard error is held back until release or the end of the holder,
 * then comes out in order. The fixture points the descriptor at a file in memory, and written()
 * reads what has got through so far.
 */
#include "machine/host/held_stderr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Standard error into a file of the test's own for the test's length.
class StderrFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Flushed before the switch, so that text still buffered goes to the old standard error
        // and not into the test's file.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = memfd_create("stderr-test", 0);
        ASSERT_GE(file_, 0);
        dup2(file_, STDERR_FILENO);
    }
    void TearDown() override {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        close(file_);
    }
    std::string written() const {
        std::string text(4096, '\0');
        // Reads at offset 0 without moving the file position, which standard error shares; a plain
        // read would change where later output lands.
        ssize_t got = pread(file_, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return text;
    }

private:
    int saved_ = -1;
    int file_ = -1;
};

TEST_F(StderrFile, HeldTextComesOutInOrderOnRelease) {
    std::fputs("before; ", stderr);
    {
        host::HeldStderr held;
        held.hold();
        ASSERT_TRUE(held.holding());
        // A raw write bypasses stdio, so the hold has to work on the descriptor itself.
        ASSERT_EQ(write(STDERR_FILENO, "a library speaks; ", 18), 18);
        std::fputs("and another", stderr);
        EXPECT_EQ(written(), "before; ");
        held.release();
        EXPECT_FALSE(held.holding());
        EXPECT_EQ(written(), "before; a library speaks; and another");
        std::fputs("; after", stderr);
    }
    std::fflush(stderr);
    EXPECT_EQ(written(), "before; a library speaks; and another; after");
}

TEST_F(StderrFile, AHoldEndsWithItsOwner) {
    {
        host::HeldStderr held;
        held.hold();
        held.hold();  // once is enough
        std::fputs("held", stderr);
    }
    EXPECT_EQ(written(), "held");
}

}  // namespace
