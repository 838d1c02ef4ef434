// The screen as the terminal receives it: only what changed, the cursor in
// its shapes, the characters of code page 866.
#include "machine/host/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/utf8.h"
#include "support/pseudo_terminal.h"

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
    EXPECT_TRUE(contains(t.refreshed(), machine::cp866_to_utf8(bytes)));
    EXPECT_TRUE(contains(machine::cp866_to_utf8(bytes), "☺⌂АпрЁё╬█"));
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

// Whether bytes sent to a terminal end by moving its cursor: a return, a
// line feed, a backspace or a cursor motion sequence.
bool ends_with_cursor_move(const std::string& sent) {
    if (sent.empty()) return false;
    if (sent.back() == '\r' || sent.back() == '\n' || sent.back() == '\b') return true;
    std::size_t escape = sent.rfind("\x1b[");
    if (escape == std::string::npos) return false;
    std::string tail = sent.substr(escape + 2);
    bool parameters = tail.find_first_not_of("0123456789;", 0) == tail.size() - 1;
    return parameters && std::string("ABCDGHd").find(tail.back()) != std::string::npos;
}

// A status update costs the terminal about what changed: the changed
// characters and one cursor move per run of them, no colour or attribute
// sequences around them, and no move of the hidden cursor back to its
// place afterwards; the same status again costs nothing.
TEST(TerminalScreen, StatusUpdateSendsLittleMoreThanTheChangedCharacters) {
    struct Update {
        const char* name;
        std::vector<std::string> before;  // rows 20, 21, 22
        std::vector<std::string> after;
    };
    const std::vector<Update> updates = {
        {"one digit",
         {"Частота волны: 881 Гц.", "Нота: \"ля\".", "Номер октавы: 3."},
         {"Частота волны: 882 Гц.", "Нота: \"ля\".", "Номер октавы: 3."}},
        {"another note",
         {"Частота волны: 881 Гц.", "Нота: \"ля\".", "Номер октавы: 3."},
         {"Частота волны: 1193 Гц.", "Нота: \"до\".", "Номер октавы: 4."}},
        {"a pause",
         {"Частота волны: 881 Гц.   ", "Нота: \"ля\".", "Номер октавы: 3."},
         {"Пауза.                   ", "           ", "                "}},
    };
    for (const Update& update : updates) {
        SCOPED_TRACE(update.name);
        ScreenOnTerminal t("xterm-256color");
        ASSERT_TRUE(t.pty.ready()) << t.pty.problem();
        t.screen->set_cursor_shape(CursorShape::Hidden);
        t.screen->put(3, 1, "Name> TUNE.TXT", grey);
        t.screen->set_cursor_position({20, 1});
        auto put_rows = [&](const std::vector<std::string>& rows) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                t.screen->put(20 + static_cast<int>(i), 1, *machine::utf8_to_cp866(rows[i]), grey);
            }
        };
        put_rows(update.before);
        t.refreshed();

        std::size_t changed_bytes = 0;
        std::size_t allowance = 0;  // a full cursor address per changed run
        for (std::size_t i = 0; i < update.after.size(); ++i) {
            std::string was = *machine::utf8_to_cp866(update.before[i]);
            std::string now = *machine::utf8_to_cp866(update.after[i]);
            was.resize(std::max(was.size(), now.size()), ' ');
            bool in_run = false;
            for (std::size_t column = 0; column < now.size(); ++column) {
                bool differs = was[column] != now[column];
                if (differs) {
                    changed_bytes += machine::cp866_to_utf8(now.substr(column, 1)).size();
                    if (!in_run) {
                        allowance += ("\x1b[" + std::to_string(20 + i) + ";" + std::to_string(column + 1) + "H").size();
                    }
                }
                in_run = differs;
            }
        }
        put_rows(update.after);
        std::string sent = t.refreshed();
        EXPECT_LE(static_cast<double>(sent.size()),
                  1.3 * static_cast<double>(changed_bytes) + static_cast<double>(allowance))
            << sent;
        EXPECT_FALSE(contains(sent, "m")) << "an attribute sequence: " << sent;  // SGR ends in m; no text here has one
        EXPECT_FALSE(contains(sent, "\x1b(")) << sent;
        EXPECT_FALSE(ends_with_cursor_move(sent)) << "the hidden cursor parked after the update: " << sent;

        put_rows(update.after);
        t.screen->set_cursor_position({20, 1});
        EXPECT_EQ(t.refreshed(), "");
    }
}

}  // namespace
