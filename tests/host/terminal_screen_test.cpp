// The screen as the terminal receives it: only what changed, the cursor in
// its shapes, the characters of code page 866.
#include "machine/host/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "pseudo_terminal.h"
#include "services/code_page_866.h"

namespace {

using machine::CursorShape;

constexpr std::uint8_t grey = 0x07;

struct ScreenOnTerminal {
    explicit ScreenOnTerminal(const char* type) : pty(type) {
        if (pty.ready()) screen = std::make_unique<host::TerminalScreen>(pty.terminal(), 80, 25);
    }
    // What one refresh sends.
    std::string refreshed() {
        pty.output();
        screen->refresh();
        return pty.output();
    }
    PseudoTerminal pty;
    std::unique_ptr<host::TerminalScreen> screen;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TerminalScreen, OnlyChangedCellsReachTheTerminal) {
    ScreenOnTerminal t("xterm-256color");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    std::string status = "Frequency: 881 Hz.                      ";
    t.screen->put(20, 1, status, grey);
    t.screen->put(21, 1, "Note: la.", grey);
    EXPECT_TRUE(contains(t.refreshed(), "Frequency: 881 Hz."));

    // The status rows written again and again with the same text.
    for (int redraw = 0; redraw < 1000; ++redraw) {
        t.screen->put(20, 1, status, grey);
        t.screen->put(21, 1, "Note: la.", grey);
        t.screen->scroll_up(23, 24, grey);  // blank rows moving up change nothing either
        EXPECT_EQ(t.refreshed(), "") << "redraw " << redraw;
    }

    // One digit changes: that cell goes out, with a cursor move; not the
    // row.
    t.screen->put(20, 1, "Frequency: 882 Hz.", grey);
    std::string sent = t.refreshed();
    EXPECT_TRUE(contains(sent, "2"));
    EXPECT_FALSE(contains(sent, "Frequency"));
    EXPECT_LT(sent.size(), 100u) << sent;
}

TEST(TerminalScreen, BytesShowAsTheirCodePage866Characters) {
    ScreenOnTerminal t("xterm-256color");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    std::string bytes = "\x01\x7f\x80\xAF\xE0\xF0\xF1\xCE\xDB";
    t.screen->put(1, 1, bytes, grey);
    EXPECT_TRUE(contains(t.refreshed(), services::cp866_to_utf8(bytes)));
    EXPECT_TRUE(contains(services::cp866_to_utf8(bytes), "☺⌂АпрЁё╬█"));
}

TEST(TerminalScreen, CursorShapesUseTheTerminalsCursorStyles) {
    ScreenOnTerminal t("xterm-256color");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    const std::string hidden = "\x1b[?25l";
    const std::string shown = "\x1b[?25h";

    t.screen->set_cursor_shape(CursorShape::Underline);
    std::string sent = t.refreshed();
    EXPECT_TRUE(contains(sent, shown) && contains(sent, "\x1b[3 q")) << sent;  // blinking underline

    // Output while the cursor is shown: hidden while the text goes out.
    t.screen->put(5, 1, "typed", grey);
    sent = t.refreshed();
    ASSERT_TRUE(contains(sent, hidden) && contains(sent, "typed")) << sent;
    EXPECT_LT(sent.find(hidden), sent.find("typed"));
    EXPECT_GT(sent.rfind(shown), sent.find("typed"));

    t.screen->set_cursor_shape(CursorShape::HalfBlock);
    EXPECT_TRUE(contains(t.refreshed(), "\x1b[1 q"));  // blinking block
    t.screen->set_cursor_shape(CursorShape::Hidden);
    EXPECT_TRUE(contains(t.refreshed(), hidden));

    // At the end the terminal's own cursor style comes back, shown.
    t.pty.close_terminal();
    sent = t.pty.output();
    EXPECT_TRUE(contains(sent, "\x1b[2 q") && contains(sent, shown)) << sent;
}

TEST(TerminalScreen, WithoutCursorStylesTheShapesAreCursesOwn) {
    ScreenOnTerminal t("linux");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    t.screen->set_cursor_shape(CursorShape::Underline);
    std::string underline = t.refreshed();
    t.screen->set_cursor_shape(CursorShape::HalfBlock);
    std::string block = t.refreshed();
    EXPECT_TRUE(contains(underline, "\x1b[?25h\x1b[?0c")) << underline;  // cnorm
    EXPECT_TRUE(contains(block, "\x1b[?25h\x1b[?8c")) << block;          // cvvis
    EXPECT_FALSE(contains(underline + block, " q"));
}

TEST(TerminalScreen, ResizedTerminalGetsEveryCellAgain) {
    ScreenOnTerminal t("xterm-256color");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    t.screen->put(1, 1, "top row", grey);
    t.screen->put(24, 75, "right", grey);
    t.refreshed();

    t.pty.resize(100, 30);
    EXPECT_TRUE(t.pty.terminal().follow_size());
    EXPECT_FALSE(t.pty.terminal().follow_size());
    t.screen->redraw();
    std::string sent = t.refreshed();
    EXPECT_TRUE(contains(sent, "top row") && contains(sent, "right")) << sent;
    EXPECT_EQ(t.screen->columns(), 80);  // the text mode stays

    // Narrower than the text mode: what fits is drawn, nothing breaks.
    t.pty.resize(60, 25);
    EXPECT_TRUE(t.pty.terminal().follow_size());
    t.screen->redraw();
    sent = t.refreshed();
    EXPECT_TRUE(contains(sent, "top row"));
    EXPECT_FALSE(contains(sent, "right"));
}

TEST(TerminalScreen, BelowTextIsWhereAShellWouldGoOn) {
    ScreenOnTerminal t("xterm-256color");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    EXPECT_EQ(t.screen->below_text(), (machine::CellPosition{2, 1}));  // the cursor's row 1
    t.screen->put(7, 10, "prompt> abc", grey);
    t.screen->set_cursor_position({7, 22});
    EXPECT_EQ(t.screen->below_text(), (machine::CellPosition{8, 1}));
    t.screen->set_cursor_position({12, 1});
    EXPECT_EQ(t.screen->below_text(), (machine::CellPosition{13, 1}));
    t.screen->put(25, 1, "1", grey);
    EXPECT_EQ(t.screen->below_text(), (machine::CellPosition{26, 1}));
}

// While the shell has the terminal nothing is drawn or rung, since curses
// would take the terminal back to do it; what was written meanwhile comes
// at the first refresh after.
TEST(TerminalScreen, NothingReachesATerminalGivenBack) {
    ScreenOnTerminal t("xterm-256color");
    ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
    t.refreshed();
    t.pty.terminal().suspend(nullptr);
    t.pty.output();
    t.screen->put(3, 1, "written while stopped", grey);
    t.screen->bell();
    EXPECT_EQ(t.refreshed(), "");
    t.pty.terminal().resume();
    t.screen->redraw();
    EXPECT_TRUE(contains(t.refreshed(), "written while stopped"));
}

}  // namespace
