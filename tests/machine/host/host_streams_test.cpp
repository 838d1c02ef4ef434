// Output into a file or a pipe goes out in large writes, and all of it, in
// order: at a wait, at the end, when the buffer is full.
#include "machine/host/host_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "in_child.h"
#include "machine/host/crash_guard.h"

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
    int descriptor() const { return fileno(file_); }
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

// A crash must not lose what was gathered since the last wait, and a
// reader that has stopped reading must not keep the process from dying.
TEST(HostStreams, ACrashWritesOutWhatWasGathered) {
    struct Case {
        const char* name;
        bool reader_stalled;
    };
    for (const Case& c : {Case{"file", false}, Case{"stalled pipe", true}}) {
        SCOPED_TRACE(c.name);
        OutputToFile file;
        file.restore();
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        ASSERT_GT(fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096), 0);
        std::string gathered;
        for (int i = 0; i < 1000; ++i) gathered += entry(i);
        int status = status_of_child([&] {
            dup2(c.reader_stalled ? pipe_fds[1] : file.descriptor(), 1);
            host::crash_guard::install();
            host::HostClock clock;
            host::SignalWatch signals;
            host::IdleWait idle{clock, signals};
            host::HostStreams streams{signals, idle};
            streams.write_output(gathered);
            std::abort();
            return 0;
        });
        close(pipe_fds[1]);
        EXPECT_EQ(exit_code_of(status), -SIGABRT);
        if (c.reader_stalled) {
            std::string taken(4096, '\0');
            taken.resize(static_cast<std::size_t>(std::max<ssize_t>(0, read(pipe_fds[0], taken.data(), 4096))));
            EXPECT_EQ(taken, gathered.substr(0, taken.size()));
            EXPECT_GT(taken.size(), 0u);
        } else {
            EXPECT_TRUE(file.text() == gathered) << "wrote " << file.size() << " of " << gathered.size();
        }
        close(pipe_fds[0]);
    }
}

}  // namespace
