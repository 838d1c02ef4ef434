// Output into a file or a pipe goes out in large writes, and all of it, in
// order: at a wait, at the end, when the buffer is full.
#include "machine/host/host_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Standard output into a temporary file for the life of the object.
class OutputToFile {
public:
    OutputToFile() : file_(std::tmpfile()) {
        std::fflush(stdout);
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    ~OutputToFile() {
        restore();
        std::fclose(file_);
    }
    void restore() {
        if (saved_ < 0) return;
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }
    std::size_t size() const {
        struct stat info {};
        fstat(fileno(file_), &info);
        return static_cast<std::size_t>(info.st_size);
    }
    std::string text() const {
        std::string bytes(size(), '\0');
        pread(fileno(file_), bytes.data(), bytes.size(), 0);
        return bytes;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

std::string entry(int number) { return "ENTRY" + std::to_string(number) + ".TXT\r\n"; }

TEST(HostStreams, RedirectedOutputIsGatheredAndKeptWhole) {
    // Checked after standard output is back: a failure is printed there.
    std::size_t after_a_few = 0;
    std::size_t after_the_flush = 0;
    std::size_t flushed = 0;
    std::size_t before_the_end = 0;
    std::size_t full_buffer = host::HostStreams::buffer_bytes;
    std::string expected;
    OutputToFile out;
    {
        host::HostClock clock;
        host::SignalWatch signals;
        host::IdleWait idle{clock, signals};
        host::HostStreams streams{signals, idle};
        idle.on_rest([&] { streams.flush_output(); });
        for (int i = 0; i < 10; ++i) {
            streams.write_output(entry(i));
            expected += entry(i);
        }
        after_a_few = out.size();
        // A tick waited for: what was written goes out first.
        idle.read_ticks();
        idle.empty_poll();
        idle.read_ticks();
        after_the_flush = out.size();
        flushed = expected.size();
        // Many more than fit: written as the buffer fills, the rest at the end.
        for (int i = 10; i < 100000; ++i) {
            streams.write_output(entry(i));
            expected += entry(i);
        }
        before_the_end = out.size();
    }
    std::string written = out.text();
    out.restore();
    EXPECT_EQ(after_a_few, 0u);
    EXPECT_EQ(after_the_flush, flushed);
    EXPECT_LT(before_the_end, expected.size());
    EXPECT_GE(before_the_end, expected.size() - full_buffer);
    EXPECT_TRUE(written == expected) << "lost or out of order: " << written.size() << " of " << expected.size();
}

// A signalled end must not hang on a reader that has stopped reading: the
// pipe takes what it has room for, the rest is dropped after the bound.
TEST(HostStreams, BoundedFlushGivesUpOnAReaderThatStoppedReading) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // A pipe of one page, which the gathered output overfills.
    ASSERT_GT(fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096), 0);
    std::fflush(stdout);
    int saved = dup(1);
    dup2(pipe_fds[1], 1);
    bool returned = false;
    {
        host::HostClock clock;
        host::SignalWatch signals;
        host::IdleWait idle{clock, signals};
        host::HostStreams streams{signals, idle};
        // More than the pipe holds, and less than the buffer, so all of it
        // waits for the flush.
        std::string block(4096, 'x');
        for (int i = 0; i < 15; ++i) streams.write_output(block);
        ::close(pipe_fds[1]);  // the pipe stays open through fd 1
        // Nobody reads: the pipe fills up.
        streams.flush_output_within(std::chrono::milliseconds(50));
        returned = true;
        streams.flush_output();  // nothing is left to write
    }
    dup2(saved, 1);
    close(saved);
    std::string taken;
    char bytes[4096];
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(pipe_fds[0], bytes, sizeof bytes)) > 0;)
        taken.append(bytes, static_cast<std::size_t>(got));
    close(pipe_fds[0]);
    EXPECT_TRUE(returned);
    EXPECT_GT(taken.size(), 0u);
    EXPECT_LT(taken.size(), 15u * 4096u);
    EXPECT_EQ(taken.find_first_not_of('x'), std::string::npos);
}

}  // namespace
