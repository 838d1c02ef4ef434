// What happens on the terminal before the program takes it: the type is
// checked without a byte sent, and a terminal one row short is asked to
// grow.
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "machine/host/signal_watch.h"
#include "machine/host/terminal.h"
#include "machine/host/terminal_growth.h"
#include "support/pseudo_terminal.h"

namespace {

// A bare pseudo-terminal: nothing has taken it.
struct BarePty {
    BarePty(int columns, int rows) {
        // If this fails, both descriptors stay at -1, which the tests' ASSERT_GE on slave catches
        // and the destructor skips.
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
        // With O_NONBLOCK, a read of the master when nothing was sent returns at once, so sent()
        // can be polled and can find silence.
        fcntl(master, F_SETFL, O_NONBLOCK);
        resize(columns, rows);
    }
    ~BarePty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    std::string sent() { return pty_sent(master); }
    void resize(int columns, int rows) { pty_resize(master, columns, rows); }
    int master = -1;
    int slave = -1;
};

TEST(TerminalType, KnownTypesThatCannotShowTheScreenAreRefusedUntouched) {
    struct Case {
        const char* type;
        bool fits;
        const char* problem;
    };
    const Case cases[] = {
        {"xterm-256color", true, ""},
        {"linux", true, ""},
        {"dumb", false, "the terminal type dumb lacks cursor addressing (cup) and clearing the screen (clear or ed)"},
        {"no-such-terminal", false, "the terminal type no-such-terminal is not known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BarePty pty(80, 25);
        ASSERT_GE(pty.slave, 0);
        // type_fits gets a descriptor but no type name, so the case reaches it through TERM. The
        // value stays set in the process after the test.
        setenv("TERM", c.type, 1);
        termios before{};
        tcgetattr(pty.slave, &before);
        std::string problem;
        EXPECT_EQ(host::Terminal::type_fits(pty.slave, problem), c.fits);
        EXPECT_EQ(problem, c.problem);
        // Whatever is written to the slave comes out at the master, so an empty string here means
        // no query went out.
        EXPECT_EQ(pty.sent(), "");
        termios after{};
        tcgetattr(pty.slave, &after);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
}

TEST(TerminalGrowth, AsksForWhatIsMissingAndTakesTheSizeItGrowsTo) {
    struct Case {
        const char* name;
        int columns, rows;
        const char* request;
        bool grows;  // whether the terminal obeys the request
        int final_columns, final_rows;
    };
    // The request names rows before columns, and each is the larger of the present size and the
    // needed 40 by 25: 80x24 asks for 25;80, 30x10 for 25;40.
    const Case cases[] = {
        {"one row short, obeyed", 80, 24, "\x1b[8;25;80t", true, 80, 25},
        {"narrow and short, obeyed", 30, 10, "\x1b[8;25;40t", true, 40, 25},
        {"one row short, ignored", 80, 24, "\x1b[8;25;80t", false, 80, 24},
    };
    host::SignalWatch signals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarePty pty(c.columns, c.rows);
        ASSERT_GE(pty.slave, 0);
        // grow_terminal runs on its own thread because this one has to play the terminal and
        // answer it. The references stay valid on an early exit too: grown is destroyed before
        // pty, and its destructor waits for the thread.
        auto grown = std::async(std::launch::async, [&] {
            return host::grow_terminal(pty.slave, {c.columns, c.rows}, {40, 25}, signals);
        });
        // The request arrives first; a terminal that obeys it resizes.
        std::string sent;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The request may arrive in pieces, so they are gathered until its length is reached; the
        // deadline turns a missing request into a failed comparison instead of a hang.
        while (sent.size() < std::string(c.request).size() && std::chrono::steady_clock::now() < deadline) {
            sent += pty.sent();
            usleep(1000);
        }
        EXPECT_EQ(sent, c.request);
        // This has to come before get(), which blocks until grow_terminal returns. When the
        // request is ignored, nothing is resized and the old size must come back.
        if (c.grows) pty.resize(c.final_columns, c.final_rows);
        host::TerminalSize size = grown.get();
        EXPECT_EQ(size.columns, c.final_columns);
        EXPECT_EQ(size.rows, c.final_rows);
    }
}

}  // namespace
