/*
 * Checks a text console on a virtual machine: where bytes land, how the cursor moves, when rows
 * scroll and what a key press reads as. Text goes in through the console, and the result is read
 * back from the virtual screen or from a redirected stream. Much of it turns on one state: a row
 * filled to its end leaves the cursor one column past the edge, and the move to the next row waits
 * for the next byte. Rows 1 to 24 scroll as a window, while row 25 stays put and can hold the key
 * line.
 */
#include "services/console.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/virtual/virtual_machine.h"
#include "services/failure.h"
#include "services/program_end.h"

namespace {

using services::Console;
using services::FailureNumber;

// Each test starts on a cleared screen with the cursor at 1,1. The cursor pair is the console's
// raw state, so its column can be 81, which is no cell of the screen.
class ConsoleTest : public ::testing::Test {
protected:
    explicit ConsoleTest(const vm::VirtualMachineOptions& options = {}) : pc(options), console(pc.machine()) {
        console.clear_screen();
    }

    std::pair<int, int> cursor() const { return {console.state().row, console.state().column}; }
    // Puts the rows straight on the screen, past the console, so the console's cursor stays where
    // it was.
    void fill_rows(int last) {
        for (int row = 1; row <= last; ++row) pc.screen.put(row, 1, "row " + std::to_string(row), 7);
    }

    // Must stay declared before the console, which is built from this machine; members are made in
    // the order of declaration and destroyed in reverse.
    vm::VirtualMachine pc;
    Console console;
};

// After 80 bytes on row 5 the state is still 5,81, though the next byte belongs to row 6. A line
// end from there uses up the waiting move: it goes to 6,1 and leaves no empty row between.
TEST_F(ConsoleTest, FullRowStateWaitsForTheNextByte) {
    console.set_cursor(5, 1);
    console.print_text(std::string(80, 'x'));
    EXPECT_EQ(cursor(), std::make_pair(5, 81));
    EXPECT_EQ(console.cursor_row(), 6);
    console.end_line();
    EXPECT_EQ(cursor(), std::make_pair(6, 1));
    console.print_text("y");
    EXPECT_EQ(pc.row_text(6), "y");
    EXPECT_EQ(pc.row_text(5), std::string(80, 'x'));
}

TEST_F(ConsoleTest, NonEmptyTextFromAFullRowStartsOnTheNextRow) {
    console.print_text(std::string(80, 'a'));
    console.print_text("");
    EXPECT_EQ(cursor(), std::make_pair(1, 81)) << "an empty text makes no line end";
    console.print_text("b");
    EXPECT_EQ(cursor(), std::make_pair(2, 2));
    EXPECT_EQ(pc.row_text(2), "b");
}

struct FittingCase {
    int start_column;
    int length;
    int first_row;
    int first_column;
    std::pair<int, int> cursor_after;
};

// A text moves to the next row when it would pass column 80 from where it starts, unless it is
// longer than a whole row. From column 60, 30 bytes would end in column 89, so they start on row
// 4; from 51 they end in 80 and stay.
class FittingRule : public ConsoleTest, public ::testing::WithParamInterface<FittingCase> {};

TEST_P(FittingRule, StartsWhereTheTextFits) {
    const FittingCase& c = GetParam();
    console.set_cursor(3, c.start_column);
    console.print_text(std::string(static_cast<std::size_t>(c.length), 'z'));
    EXPECT_EQ(pc.screen.byte_at(c.first_row, c.first_column), 'z');
    if (c.first_column > 1) {
        EXPECT_EQ(pc.screen.byte_at(c.first_row, c.first_column - 1), ' ');
    }
    EXPECT_EQ(cursor(), c.cursor_after);
}

INSTANTIATE_TEST_SUITE_P(Console, FittingRule,
                         ::testing::Values(FittingCase{60, 30, 4, 1, {4, 31}},   // does not fit: next row
                                           FittingCase{51, 30, 3, 51, {3, 81}},  // fits exactly, ends in column 80
                                           FittingCase{1, 80, 3, 1, {3, 81}},
                                           FittingCase{
                                               1, 100, 3, 1, {4, 21}},  // longer than a row: wraps, no extra line
                                           FittingCase{2, 80, 4, 1, {4, 81}}));

TEST_F(ConsoleTest, LineEndOnTheLastWindowRowScrollsAndKeepsTheLastScreenRow) {
    fill_rows(25);
    console.set_cursor(24, 7);
    console.end_line();
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_EQ(pc.row_text(1), "row 2");
    EXPECT_EQ(pc.row_text(23), "row 24");
    EXPECT_EQ(pc.row_text(24), "");
    EXPECT_EQ(pc.row_text(25), "row 25");
}

// The cursor comes back from row 25 into the window, to row 24, and the window scrolls by one row
// as if the line had ended there.
TEST_F(ConsoleTest, LineEndOnTheLastScreenRowScrollsTheWindow) {
    fill_rows(25);
    console.set_cursor(25, 3);
    console.end_line();
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_EQ(pc.row_text(23), "row 24");
    EXPECT_EQ(pc.row_text(25), "row 25");
}

// "ab" fills columns 79 and 80 without scrolling; it is "c" that brings the scroll. The old row 24
// is then row 23: six letters, 72 blanks and "ab" make its 80 cells.
TEST_F(ConsoleTest, WrappingOnTheLastWindowRowScrolls) {
    fill_rows(24);
    console.set_cursor(24, 79);
    console.print_text("ab");
    console.print_text("c");
    EXPECT_EQ(cursor(), std::make_pair(24, 2));
    EXPECT_EQ(pc.row_text(23), "row 24" + std::string(72, ' ') + "ab");
    EXPECT_EQ(pc.row_text(24), "c");
}

// The reported row looks ahead while the stored one stays. A full row 24 still reports 24, because
// the window will scroll under the cursor, and a full row 25 reports 24 as well.
TEST_F(ConsoleTest, CursorRowNamesTheRowOfTheNextByte) {
    struct Case {
        int row;
        int expected;
    };
    for (Case c : {Case{10, 11}, Case{24, 24}, Case{25, 24}, Case{1, 2}}) {
        console.set_cursor(c.row, 1);
        console.write_bytes(std::string(80, '.'));
        EXPECT_EQ(console.cursor_row(), c.expected) << "80 bytes on row " << c.row;
        EXPECT_EQ(console.state().row, c.row) << "nothing moves";
    }
    console.set_cursor(7, 4);
    EXPECT_EQ(console.cursor_row(), 7);
    EXPECT_EQ(console.cursor_column(), 4);
}

TEST_F(ConsoleTest, SetCursorBounds) {
    struct Case {
        int row;
        int column;
        bool key_line;
        bool accepted;
    };
    // Row 25 is open to the cursor only while the key line is off. The values of 256 make sure
    // that a number too large for a byte is refused and not cut down to fit.
    const Case cases[] = {
        {1, 1, false, true},    {24, 80, false, true},     {25, 1, false, true},   {25, 1, true, false},
        {24, 1, true, true},    {0, 1, false, false},      {-1, 1, false, false},  {26, 1, false, false},
        {1, 0, false, false},   {1, 81, false, false},     {256, 1, false, false}, {1, -5, false, false},
        {1, 256, false, false}, {-32768, 1, false, false},
    };
    for (const Case& c : cases) {
        console.set_key_line(c.key_line);
        // A known position set before each case shows that a refused move leaves the cursor alone.
        console.set_cursor(2, 2);
        if (c.accepted) {
            EXPECT_NO_THROW(console.set_cursor(c.row, c.column)) << c.row << "," << c.column;
            EXPECT_EQ(cursor(), std::make_pair(c.row, c.column));
        } else {
            try {
                console.set_cursor(c.row, c.column);
                ADD_FAILURE() << c.row << "," << c.column << " accepted";
            } catch (const services::Failure& failure) {
                EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
            }
            EXPECT_EQ(cursor(), std::make_pair(2, 2)) << "the cursor does not move";
        }
    }
}

TEST_F(ConsoleTest, PollKeyTurnsKeysIntoText) {
    struct Case {
        machine::KeyEvent key;
        std::string text;
    };
    // A key with no character becomes a zero byte and its scan code. 0xE0 and 0xF0 are read that
    // way only when a scan code comes with them; with scan code 0 they are letters. The explicit
    // length of 2 keeps the zero bytes, at which a plain literal would end.
    const Case cases[] = {
        {{'a', 0x1E}, "a"},
        {vm::keys::f1, std::string("\0\x3B", 2)},
        {vm::keys::ctrl_break, std::string("\0\0", 2)},
        {vm::keys::ctrl_c, "\x03"},
        {{0xE0, 0x48}, std::string("\0\x48", 2)},  // enhanced keyboard's grey Up
        {{0xF0, 0x10}, std::string("\0\x10", 2)},
        {{0xE0, 0}, "\xE0"},  // the letter р typed as a character
        {{0xF0, 0}, "\xF0"},  // Ё
    };
    EXPECT_EQ(console.poll_key(), "") << "no key";
    for (const Case& c : cases) {
        pc.keyboard.press(c.key);
        EXPECT_EQ(console.poll_key(), c.text);
        EXPECT_EQ(pc.keyboard.pending(), 0u) << "the key is consumed";
    }
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursor) {
    struct Case {
        std::pair<int, int> from;
        char byte;
        std::pair<int, int> to;
    };
    // Tab stops are 8 columns apart, so column 5 goes to 9, and 80 goes to 81, the full-row state.
    // Bytes 28 to 31 move right, left, up and down; they cross from row to row inside the window
    // but neither scroll it nor leave or enter row 25.
    const Case cases[] = {
        {{3, 1}, '\t', {3, 9}}, {{3, 9}, '\t', {3, 17}},  {{3, 5}, '\t', {3, 9}},   {{3, 80}, '\t', {3, 81}},
        {{3, 5}, '\v', {1, 1}}, {{3, 5}, '\r', {4, 1}},   {{3, 5}, '\n', {4, 1}},   {{3, 5}, 28, {3, 6}},
        {{3, 80}, 28, {4, 1}},  {{24, 80}, 28, {24, 80}}, {{25, 80}, 28, {25, 80}}, {{3, 5}, 29, {3, 4}},
        {{3, 1}, 29, {2, 80}},  {{1, 1}, 29, {1, 1}},     {{25, 1}, 29, {25, 1}},   {{3, 5}, 30, {2, 5}},
        {{1, 5}, 30, {1, 5}},   {{25, 5}, 30, {25, 5}},   {{3, 5}, 31, {4, 5}},     {{24, 5}, 31, {24, 5}},
        {{25, 5}, 31, {25, 5}}, {{3, 5}, 7, {3, 5}},
    };
    for (const Case& c : cases) {
        console.set_cursor(c.from.first, c.from.second);
        console.write_bytes(std::string(1, c.byte));
        EXPECT_EQ(cursor(), c.to) << "byte " << int(c.byte) << " from " << c.from.first << "," << c.from.second;
    }
}

// The tab from column 2 blanks columns 2 to 8 and stops at 9, so "i" is the first letter left
// after "a".
TEST_F(ConsoleTest, TabWritesBlanksOverWhatWasThere) {
    console.print_text("abcdefghij");
    console.set_cursor(1, 2);
    console.write_bytes("\t");
    EXPECT_EQ(pc.row_text(1), "a       ij");
}

// The waiting move to row 2 is the whole step: the cursor lands in column 1, not in column 2.
TEST_F(ConsoleTest, RightFromAFullRowGoesToTheNextRow) {
    console.print_text(std::string(80, 'q'));
    console.write_bytes("\x1C");
    EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

TEST_F(ConsoleTest, BellAndFormFeed) {
    console.print_line("text");
    console.write_bytes("\a");
    EXPECT_EQ(pc.screen.bell_count(), 1);
    EXPECT_EQ(pc.row_text(1), "text");
    console.write_bytes("\f");
    EXPECT_EQ(pc.row_text(1), "");
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, EveryOtherByteIsPrintable) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bool control = b == 7 || (b >= 9 && b <= 13) || (b >= 28 && b <= 31);
        if (!control) bytes += static_cast<char>(b);
    }
    // The ten control bytes are left out, and 246 is three rows of 80 and 6 more, which puts the
    // cursor at 4,7. Byte 7 is skipped, so byte 8 stands in column 8, as a character and not as a
    // backspace.
    console.write_bytes(bytes);
    ASSERT_EQ(bytes.size(), 246u);
    EXPECT_EQ(cursor(), std::make_pair(4, 7));
    EXPECT_EQ(pc.screen.byte_at(1, 1), 0x00);
    EXPECT_EQ(pc.screen.byte_at(1, 8), 0x08);
    EXPECT_EQ(pc.screen.byte_at(4, 6), 0xFF);
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(pc.screen.attribute_at(2, column), 0x07);
}

TEST_F(ConsoleTest, ClearScreenBlanksEverythingAndHomesTheCursor) {
    fill_rows(25);
    console.set_cursor(10, 10);
    console.clear_screen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc.row_text(row), "") << row;
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

// Ten fields of 8 cells fill the 80 columns. The whole row is compared with its trailing blanks,
// which row_text leaves out.
TEST_F(ConsoleTest, FunctionKeyLineShowsTheKeyNumbers) {
    console.set_key_line(true);
    std::string expected;
    for (int key = 1; key <= 10; ++key) {
        std::string field = std::to_string(key);
        field.resize(8, ' ');
        expected += field;
    }
    EXPECT_EQ(pc.row_cells(25), expected);
    console.clear_screen();
    EXPECT_EQ(pc.row_cells(25), expected) << "clearing redraws the line";
    console.set_key_line(false);
    EXPECT_EQ(pc.row_text(25), "");
}

TEST_F(ConsoleTest, RestoreGivesBackTheCursorAndRemovesTheKeyLine) {
    EXPECT_EQ(pc.screen.cursor_shape(), machine::CursorShape::Hidden) << "hidden while the program runs";
    console.set_key_line(true);
    console.set_cursor(7, 12);
    console.restore();
    EXPECT_EQ(pc.row_text(25), "");
    EXPECT_EQ(pc.screen.cursor_shape(), machine::CursorShape::Underline);
    EXPECT_EQ(pc.screen.cursor_position(), (machine::CellPosition{7, 12}));
}

class FortyColumns : public ConsoleTest {
protected:
    FortyColumns() : ConsoleTest(vm::VirtualMachineOptions{.columns = 40}) {}
};

// The 11 letters would end in column 41, so they move down a row; at 80 columns they would have
// stayed on row 1. The key line keeps its 8-cell fields and shows just five of them.
TEST_F(FortyColumns, WrapsAndFitsAtFortyColumns) {
    console.print_text(std::string(30, 'a'));
    console.print_text(std::string(11, 'b'));
    EXPECT_EQ(pc.row_text(2), std::string(11, 'b'));
    EXPECT_EQ(console.screen_width(), 40);
    console.set_key_line(true);
    EXPECT_EQ(pc.row_cells(25), "1       2       3       4       5       ");
}

// Redirected standard output: bytes go to the stream, not the screen.
class RedirectedOutput : public ::testing::Test {
protected:
    // The output is redirected before the console is made. That is why the console is held by
    // pointer: a plain member would be built before this body runs.
    RedirectedOutput() {
        pc.streams.redirect_output();
        console = std::make_unique<Console>(pc.machine());
    }
    vm::VirtualMachine pc;
    std::unique_ptr<Console> console;
};

// A lone line feed and a lone carriage return each come out as the full pair, and nothing reaches
// the screen.
TEST_F(RedirectedOutput, LineEndsBecomeCarriageReturnLineFeed) {
    console->print_line("abc");
    console->write_bytes("x\ny\rz");
    console->end_line();
    EXPECT_EQ(pc.streams.output(), "abc\r\nx\r\ny\r\nz\r\n");
    EXPECT_EQ(pc.row_text(1), "");
}

TEST_F(RedirectedOutput, StreamColumnCountsWhatWasWritten) {
    struct Case {
        std::string bytes;
        int column;
    };
    // The stream counts in its own way: a bell or a backspace adds a column, a form feed starts
    // again at 1, and a tab after seven letters gives 17. The line end before each case brings the
    // column back to 1.
    const Case cases[] = {{"abc", 4}, {"\t", 9}, {"abcdefg\t", 17}, {"ab\fc", 2}, {"abc\b", 5}, {"\a", 2}};
    for (const Case& c : cases) {
        console->end_line();
        console->write_bytes(c.bytes);
        EXPECT_EQ(console->cursor_column(), c.column) << c.bytes;
    }
}

// The 59 dashes leave the column at 60, and 30 more bytes would end in 89, so a line end is
// written first.
TEST_F(RedirectedOutput, FittingRuleUsesTheStreamColumn) {
    console->write_bytes(std::string(59, '-'));
    console->print_text(std::string(30, '+'));
    EXPECT_EQ(pc.streams.output(), std::string(59, '-') + "\r\n" + std::string(30, '+'));
}

// A zero byte from the stream is a text of one byte, not the start of a two-byte key. Once both
// bytes are read, the next poll throws ProgramEnd with status 0 instead of returning the empty
// text that means no key.
TEST(RedirectedInput, PollKeyReadsBytesAndTheEndEndsTheProgram) {
    vm::VirtualMachine pc;
    pc.streams.redirect_input(std::string("a\0", 2));
    Console console(pc.machine());
    EXPECT_EQ(console.poll_key(), "a");
    EXPECT_EQ(console.poll_key(), std::string(1, '\0'));
    try {
        console.poll_key();
        ADD_FAILURE() << "the end of the input must end the program";
    } catch (const services::ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 0);
    }
}

}  // namespace
