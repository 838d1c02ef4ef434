/*
 * Drives services::read_line on a virtual machine and checks the answer, the screen bytes, the
 * cursor, the bells and where output goes on. Keys are scripted before the editor runs, since
 * read_line blocks for its input and a test cannot act in between. Simple cases go through
 * type_at_prompt, which builds a new machine for each pass; LineInputTest keeps one machine and
 * gives keys ticks, so that a test decides which of them are already waiting. The last tests
 * redirect standard input, standard output or both, and check which of the two outputs, screen or
 * stream, gets the prompt, the typing and the break.
 */
#include "services/line_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "failure_of.h"
#include "machine/utf8.h"
#include "machine/virtual/virtual_machine.h"
#include "services/dos_text.h"
#include "services/failure.h"
#include "services/program_end.h"
#include "support/prompts.h"

namespace {

using machine::CellPosition;
using machine::CursorShape;
using machine::KeyEvent;
using services::Console;
using services::operator""_cp866;
using Keys = std::vector<KeyEvent>;

// The path question as the program writes it, with the space before the answer.
const std::string path_prompt = machine::utf8_to_cp866(testing_support::path_prompt + " ").value();

// Each byte becomes a key with scan code 0. The cast keeps bytes above 127, such as Cyrillic
// letters in code page 866, positive where char is signed.
Keys typed(std::string_view bytes) {
    Keys keys;
    for (char byte : bytes) keys.push_back({static_cast<std::uint8_t>(byte), 0});
    return keys;
}
Keys typed(std::size_t count, char byte) { return typed(std::string(count, byte)); }
// Keeps the low five bits, as the Ctrl key does: 'R' (0x52) gives 0x12 and ']' (0x5D) gives 0x1D.
// The redirected tests below write the same codes as raw bytes.
KeyEvent control(char letter) { return {static_cast<std::uint8_t>(letter & 0x1F), 0}; }
KeyEvent byte_key(std::uint8_t byte) { return {byte, 0}; }

// The left operand is taken by value, so a named key list can be extended several times and stay
// as it was. A chain has to start with a Keys value, because no overload here joins two single
// events; hence Keys{tab} + typed("bcd").
Keys operator+(Keys keys, const Keys& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
Keys operator+(Keys keys, KeyEvent key) {
    keys.push_back(key);
    return keys;
}

// A screen row's bytes as the test expects them: the text, then blanks.
std::string padded(std::string_view text, std::size_t width = 80) {
    std::string row(text);
    // resize also cuts a text longer than the width, so an expected text must fit its row for the
    // comparison to mean anything.
    row.resize(width, ' ');
    return row;
}

// One line typed at a prompt, twice over: once up to the last key, to see
// the screen and the cursor while the editor waits for the next, and once
// more followed by Enter, for the answer and where the output goes on.
struct Typing {
    std::vector<std::string> rows;  // code page 866 bytes, while waiting
    CellPosition cursor;            // shown while waiting
    CursorShape shape = CursorShape::Hidden;
    // Counted in the pass without Enter.
    int bells = 0;
    std::string text;
    // Read from the console's state, as the place of the next output, while the cursor above is
    // read from the screen.
    CellPosition after_enter;
    std::vector<std::string> rows_after_enter;
};

std::vector<std::string> screen_bytes(const vm::VirtualMachine& pc) {
    std::vector<std::string> rows;
    // Screen rows count from 1 and the vector from 0, so row 24 is rows[23] and row 25 is
    // rows[24].
    for (int row = 1; row <= pc.screen.rows(); ++row) rows.emplace_back(pc.screen.row_bytes(row));
    return rows;
}

// The keys must hold neither Enter nor a break: the first pass has to run out of keys, which the
// virtual keyboard reports by throwing NoMoreKeys out of read_line. That leaves the screen just as
// it stood while the editor waited. start_row places the prompt, so that tests can begin at the
// bottom of the window.
Typing type_at_prompt(std::string_view prompt, const Keys& keys, int start_row = 1) {
    Typing result;
    for (bool enter : {false, true}) {
        // A new machine for each pass, so the second one starts without the text, bells or
        // scrolling of the first.
        vm::VirtualMachine pc;
        Console console(pc.machine());
        console.clear_screen();
        console.set_cursor(start_row, 1);
        for (KeyEvent key : keys) pc.keyboard.press(key);
        if (enter) {
            pc.keyboard.press(vm::keys::enter);
            result.text = services::read_line(console, prompt);
            result.after_enter = {console.state().row, console.state().column};
            result.rows_after_enter = screen_bytes(pc);
            EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::Hidden) << "hidden again after Enter";
        } else {
            EXPECT_THROW(services::read_line(console, prompt), vm::NoMoreKeys);
            result.rows = screen_bytes(pc);
            result.cursor = pc.screen.cursor_position();
            result.shape = pc.screen.cursor_shape();
            result.bells = pc.screen.bell_count();
        }
    }
    return result;
}

struct EditCase {
    const char* name;
    Keys keys;
    std::string text;
    // The prompt takes columns 1 and 2, so text index i stands at column i + 3. In "abXYc" with
    // the cursor on the c, index 4, that is column 7.
    int cursor_column;  // on row 1, after the prompt "> "
};

class Editing : public ::testing::TestWithParam<EditCase> {};

// Suits texts that stay on the first row: the second row must be blank and Enter must lead to row
// 2. Lines that wrap have tests of their own below.
TEST_P(Editing, GivesTheTextAndShowsItWithTheCursorOnItsIndex) {
    const EditCase& c = GetParam();
    Typing typing = type_at_prompt("> ", c.keys);
    EXPECT_EQ(typing.text, c.text);
    EXPECT_EQ(typing.rows[0], padded("> " + c.text)) << "the screen shows the text, nothing after it";
    EXPECT_EQ(typing.rows[1], padded(""));
    EXPECT_EQ(typing.cursor, (CellPosition{1, c.cursor_column}));
    EXPECT_EQ(typing.bells, 0);
    EXPECT_EQ(typing.after_enter, (CellPosition{2, 1}));
    EXPECT_EQ(typing.rows_after_enter, typing.rows) << "Enter changes nothing on the screen";
}

using namespace vm::keys;
// Code page 866 has one byte per letter, so the t of "three" is at index 8. An X typed over it
// leaves the cursor on index 9, column 12.
const std::string one_two_three(std::string("one два three"_cp866));

// The X typed after a movement shows in the text where the cursor had gone. Tab stops lie at
// multiples of 8 counted from the start of the text, not of the row: after 3 bytes a tab places 5
// blanks, after 8 it places 8, after 13 it places 3. Word movement takes letters and digits
// together and stops after punctuation: in "ab12,cd  ef" the first Ctrl+F goes from index 0 to 5
// and the second to 9, past both blanks.
INSTANTIATE_TEST_SUITE_P(
    LineInput, Editing,
    ::testing::Values(
        EditCase{"Nothing", {}, "", 3}, EditCase{"HomeThenOverwrite", typed("abc") + home + typed("X"), "Xbc", 4},
        EditCase{"HomeInsert", typed("abc") + home + insert + typed("X"), "Xabc", 4},
        EditCase{"HomeEndsInsertMode", typed("abc") + insert + home + typed("X"), "Xbc", 4},
        EditCase{"InsertInTheMiddle", typed("abc") + left + insert + typed("XY"), "abXYc", 7},
        EditCase{"CtrlRTogglesInsert", typed("abc") + home + control('R') + typed("X"), "Xabc", 4},
        EditCase{"OverwritePastTheEnd", typed("abc") + left + left + typed("XYZW"), "aXYZW", 8},
        EditCase{"Escape", typed("abc") + escape, "", 3},
        EditCase{"CtrlU", typed("abc") + left + control('U') + typed("d"), "d", 4},
        EditCase{"BackspaceAtTheStartTakesTheFirstByte", typed("abc") + home + backspace, "bc", 3},
        EditCase{"Backspace", typed("abc") + left + backspace, "ac", 4},
        EditCase{"BackspaceOnNothing", Keys{backspace}, "", 3},
        EditCase{"RightAtTheEndAppendsABlank", typed("abc") + right, "abc ", 7},
        EditCase{"RightInside", typed("abc") + home + right + control('\\') + typed("X"), "abX", 6},
        EditCase{"LeftAtTheStart", typed("a") + home + left + typed("X"), "X", 4},
        EditCase{"CtrlBracketIsLeft", typed("abc") + control(']') + control(']') + typed("X"), "aXc", 5},
        EditCase{"Delete", typed("abc") + home + del, "bc", 3},
        EditCase{"DeleteAtTheEnd", typed("abc") + del, "abc", 6},
        EditCase{"CtrlEndErasesToTheEnd", typed("abc") + left + left + ctrl_end, "a", 4},
        EditCase{"CtrlE", typed("abc") + home + control('E'), "", 3},
        EditCase{"End", typed("abc") + home + end + typed("X"), "abcX", 7},
        EditCase{"CtrlKAndCtrlN", typed("abc") + control('K') + control('N') + typed("Y"), "abcY", 7},
        EditCase{"CtrlJEndsInsertMode", typed("ab") + home + insert + control('J') + typed("X"), "Xb", 4},
        EditCase{"TabAtTheStart", Keys{tab}, "        ", 11},
        EditCase{"TabAfterThree", typed("abc") + tab, "abc     ", 11},
        EditCase{"TabOnAStop", typed("abcdefgh") + tab, "abcdefgh        ", 19},
        EditCase{"TabAfterThirteen", typed("abcdefghijklm") + tab, "abcdefghijklm   ", 19},
        EditCase{"TabOverwrites", typed("abcdefghij") + home + tab, "        ij", 11},
        EditCase{"TabInserts", typed("ab") + home + insert + tab, "        ab", 11},
        EditCase{"WordLeft", typed(one_two_three) + ctrl_left + typed("X"), std::string("one два Xhree"_cp866), 12},
        EditCase{"WordLeftPassesCyrillic", typed(one_two_three) + ctrl_left + ctrl_left + typed("X"),
                 std::string("Xne два three"_cp866), 4},
        EditCase{"WordRightPassesCyrillic", typed(one_two_three) + home + ctrl_right + typed("X"),
                 std::string("one два Xhree"_cp866), 12},
        EditCase{"WordLeftFromInsideAWord", typed("abc def") + left + ctrl_left + typed("X"), "abc Xef", 8},
        EditCase{"CtrlFOverPunctuation", typed("ab12,cd  ef") + home + control('F') + control('F') + typed("X"),
                 "ab12,cd  Xf", 13},
        EditCase{"CtrlB", typed("ab12,cd") + control('B') + control('B') + typed("X"), "Xb12,cd", 4},
        EditCase{"WordRightAtTheEnd", typed("ab") + ctrl_right + typed("X"), "abX", 6},
        EditCase{"PlacedControlBytes", Keys{control('A'), control('Z'), byte_key(127), byte_key(0xFF)},
                 "\x01\x1A\x7F\xFF", 7},
        EditCase{"FunctionKeysDoNothing", typed("ab") + f1 + extended(0x44) + extended(0x85) + extended(0x86), "ab", 5},
        EditCase{"CyrillicLetters", typed("рЁя"_cp866), std::string("рЁя"_cp866), 6}),
    [](const auto& test) { return std::string(test.param.name); });

// The cursor's shape tells the mode: a half block while inserting, an underline while overwriting.
// Home comes before Insert, so the cursor is at index 0 when the tested key arrives; left has
// nowhere to go there and still ends insert mode.
TEST(LineInput, KeysThatEndInsertMode) {
    struct Case {
        KeyEvent key;
        CursorShape shape;
    };
    constexpr auto block = CursorShape::HalfBlock;
    constexpr auto underline = CursorShape::Underline;
    // Most movement and erasing keys come in pairs, the key itself and the control letter with the
    // same effect, and both must act alike on the mode.
    const Case cases[] = {
        {left, underline},
        {control(']'), underline},
        {right, underline},
        {control('\\'), underline},
        {home, underline},
        {control('K'), underline},
        {end, underline},
        {control('N'), underline},
        {ctrl_left, underline},
        {control('B'), underline},
        {ctrl_right, underline},
        {control('F'), underline},
        {ctrl_end, underline},
        {control('E'), underline},
        {escape, underline},
        {control('U'), underline},
        {control('J'), underline},
        {insert, underline},
        {control('R'), underline},
        {backspace, block},
        {del, block},
        {tab, block},
        {ctrl_t, block},
        {f1, block},
        {up, block},
        {control('G'), block},
        {byte_key('x'), block},
        {control('A'), block},
    };
    for (const Case& c : cases) {
        Typing typing = type_at_prompt("> ", typed("ab") + home + insert + c.key);
        // The casts print the codes as numbers; a one-byte code would come out as a character.
        EXPECT_EQ(typing.shape, c.shape) << int(c.key.char_code) << "/" << int(c.key.scan_code);
    }
    EXPECT_EQ(type_at_prompt("> ", typed("ab")).shape, underline) << "every line starts in overwrite mode";
}

TEST(LineInput, KeysWithoutAnActionSoundTheBell) {
    // The last entry has a scan code beside char code 0xE0 and rings the bell, while 0xE0 with
    // scan code 0 is text, as the CyrillicBytes case shows. The editor therefore has to look at
    // both codes.
    const KeyEvent bell_keys[] = {control('G'),   control('L'),   byte_key(30),   byte_key(31),   up,          down,
                                  extended(0x77), extended(0x76), extended(0x49), extended(0x03), {0xE0, 0x48}};
    // Pressed twice, so that a key which rings for its first press and then changes something
    // would be noticed.
    for (KeyEvent key : bell_keys) {
        Typing typing = type_at_prompt("> ", typed("ab") + key + key);
        EXPECT_EQ(typing.bells, 2) << int(key.char_code) << "/" << int(key.scan_code);
        EXPECT_EQ(typing.text, "ab");
        EXPECT_EQ(typing.cursor, (CellPosition{1, 5}));
        EXPECT_EQ(typing.rows[0], padded("> ab"));
    }
}

// The key line is on row 25, rows[24], below the rows the text scrolls in. Toggling it in the
// middle of a line must leave the typed text alone, and a second toggle must blank the row again.
TEST(LineInput, CtrlTTogglesTheFunctionKeyLine) {
    Typing once = type_at_prompt("> ", typed("ab") + ctrl_t + typed("c"));
    EXPECT_EQ(once.text, "abc");
    EXPECT_EQ(once.rows[24].substr(0, 10), "1       2 ");
    EXPECT_EQ(type_at_prompt("> ", typed("ab") + ctrl_t + ctrl_t).rows[24], padded(""));
}

// Lines longer than the rest of the row, after the 50-byte directory prompt.
TEST(LineInput, ThirtyBytesFillTheRowAndTheCursorGoesOnAtOnce) {
    // The numbers in the wrapping tests rest on this size: 80 - 50 leaves 30 columns, and text
    // index 0 stands at column 51.
    ASSERT_EQ(path_prompt.size(), 50u);
    Typing typing = type_at_prompt(path_prompt, typed(30, 'x'));
    EXPECT_EQ(typing.rows[0], std::string(path_prompt) + std::string(30, 'x'));
    EXPECT_EQ(typing.cursor, (CellPosition{2, 1}));
    EXPECT_EQ(typing.after_enter, (CellPosition{3, 1})) << "Enter leaves the row below empty";
    EXPECT_EQ(typing.rows_after_enter[1], padded(""));
}

// Enter goes on from the cursor's row, not from the end of the text. Of the 40 bytes 30 are on row
// 1 and 10 on row 2, and with the cursor at home the next output starts on row 2, where those 10
// stand.
TEST(LineInput, EnterOnTheFirstRowOfTwoLeavesTheOutputOnTheSecond) {
    Typing typing = type_at_prompt(path_prompt, typed(40, 'x') + home);
    EXPECT_EQ(typing.cursor, (CellPosition{1, 51}));
    EXPECT_EQ(typing.rows[1], padded(std::string(10, 'x')));
    EXPECT_EQ(typing.text, std::string(40, 'x'));
    EXPECT_EQ(typing.after_enter, (CellPosition{2, 1}));
}

// After 31 bytes the cursor is at row 2, column 2. The first backspace takes it to column 1, the
// second to index 29, which is row 1, column 51 + 29 = 80.
TEST(LineInput, MovingBackFromColumnOneGoesToTheRowAbove) {
    Typing typing = type_at_prompt(path_prompt, typed(31, 'x') + backspace + backspace);
    EXPECT_EQ(typing.cursor, (CellPosition{1, 80}));
    EXPECT_EQ(typing.rows[0], std::string(path_prompt) + std::string(29, 'x') + " ");
    EXPECT_EQ(typing.rows[1], padded(""));
    EXPECT_EQ(typing.text, std::string(29, 'x'));
}

// The 35 bytes took 30 columns of row 1 and 5 of row 2, so Escape has to blank both rows, not just
// the one the cursor returns to.
TEST(LineInput, ShorterTextBlanksTheRowsTheLongerOneTook) {
    Typing typing = type_at_prompt(path_prompt, typed(35, 'x') + escape);
    EXPECT_EQ(typing.rows[0], padded(path_prompt));
    EXPECT_EQ(typing.rows[1], padded(""));
    EXPECT_EQ(typing.cursor, (CellPosition{1, 51}));
}

// The 32 bytes are two more than the row holds, so the last two move down while the cursor stays
// on row 1 at index 2, column 53.
TEST(LineInput, InsertingPushesTheTextOntoTheNextRow) {
    Typing typing = type_at_prompt(path_prompt, typed(30, 'x') + home + insert + typed("ab"));
    EXPECT_EQ(typing.rows[0], std::string(path_prompt) + "ab" + std::string(28, 'x'));
    EXPECT_EQ(typing.rows[1], padded("xx"));
    EXPECT_EQ(typing.cursor, (CellPosition{1, 53}));
    EXPECT_EQ(typing.text, "ab" + std::string(30, 'x'));
}

TEST(LineInput, PromptEndingInTheLastColumn) {
    for (int row : {1, 24}) {
        Typing typing = type_at_prompt(std::string(80, '?'), {}, row);
        // Row 24 is the last row of the scrolling window. A prompt that fills it sends the cursor
        // to the next row, which moves the prompt up to row 23; Enter then scrolls once more and
        // the output stays on row 24.
        int prompt_row = row == 24 ? 23 : row;  // the cursor's move scrolls the window
        EXPECT_EQ(typing.rows[static_cast<std::size_t>(prompt_row - 1)], std::string(80, '?'));
        EXPECT_EQ(typing.cursor, (CellPosition{prompt_row + 1, 1}));
        EXPECT_EQ(typing.after_enter, (CellPosition{row == 24 ? 24 : 3, 1}));
    }
}

// The 30th byte fills row 24 and scrolls the prompt to row 23. The editor must remember that its
// first row has moved, or Home would go to row 24 instead of row 23, column 51.
TEST(LineInput, TextOnTheBottomRowScrollsTheWindow) {
    Typing typing = type_at_prompt(path_prompt, typed(40, 'x'), 24);
    EXPECT_EQ(typing.rows[22], std::string(path_prompt) + std::string(30, 'x'));
    EXPECT_EQ(typing.rows[23], padded(std::string(10, 'x')));
    EXPECT_EQ(typing.cursor, (CellPosition{24, 11}));

    Typing home_again = type_at_prompt(path_prompt, typed(40, 'x') + home, 24);
    EXPECT_EQ(home_again.cursor, (CellPosition{23, 51}));
    EXPECT_EQ(home_again.after_enter, (CellPosition{24, 1}));
}

TEST(LineInput, FullBottomRowScrollsWhenTheCursorReachesItsEnd) {
    // Inserting makes the text end in the bottom row's last column while the
    // cursor is inside it: nothing scrolls yet.
    Keys keys = typed("ab") + home + insert + typed(28, 'y');
    Typing inside = type_at_prompt(path_prompt, keys, 24);
    EXPECT_EQ(inside.rows[23], std::string(path_prompt) + std::string(28, 'y') + "ab");
    EXPECT_EQ(inside.cursor, (CellPosition{24, 79}));

    // Right needs both presses to go from index 28 to the end at 30. End gets there with the
    // first, and its second press shows that staying at the end does not scroll again.
    for (KeyEvent key : {end, right}) {
        Typing moved = type_at_prompt(path_prompt, keys + key + key, 24);
        EXPECT_EQ(moved.rows[22], std::string(path_prompt) + std::string(28, 'y') + "ab");
        EXPECT_EQ(moved.rows[23], padded(""));
        EXPECT_EQ(moved.cursor, (CellPosition{24, 1}));
        EXPECT_EQ(moved.text, std::string(28, 'y') + "ab");
    }
}

// Keys scripted one at a time or typed ahead, on a machine of the test's own.
class LineInputTest : public ::testing::Test {
protected:
    LineInputTest() { console.clear_screen(); }

    // Each key due at a tick of its own, so none waits when the editor looks.
    void type_one_by_one(const Keys& keys) {
        // tick moves on before each key, so no two of them are due together and the first comes
        // after whatever was scripted earlier.
        for (KeyEvent key : keys) pc.keyboard.press_at_tick(++tick, key);
    }
    // All due at once; whatever is scripted next comes well after them.
    void type_ahead(const Keys& keys) {
        for (KeyEvent key : keys) pc.keyboard.press_at_tick(tick, key);
        tick += 20;
    }
    std::string read(std::string_view prompt = "> ") {
        // Enter is scripted here, a tick after the last key, so the keys given before must not end
        // the line themselves.
        pc.keyboard.press_at_tick(++tick, enter);
        return services::read_line(console, prompt);
    }
    // The exit status of a break at the prompt.
    int read_to_break(std::string_view prompt = "> ") {
        try {
            services::read_line(console, prompt);
            // Reached when the keys hold an Enter before a break; -1 is then returned, which
            // matches no expected status.
            ADD_FAILURE() << "the line was read to its end";
        } catch (const services::ProgramEnd& end) {
            return end.exit_status;
        }
        return -1;
    }

    // Declared before the console, which is built from it: members are initialized in the order of
    // their declaration.
    vm::VirtualMachine pc;
    Console console{pc.machine()};
    // The time up to which keys are scripted; the helpers only move it forward.
    std::uint64_t tick = 0;
};

// A line holds 255 bytes. Right is among the refused keys because at the end of the text it places
// a blank.
TEST_F(LineInputTest, The256thByteIsRefused) {
    type_ahead(typed(255, 'a'));
    type_one_by_one(typed("b") + right + tab);
    EXPECT_EQ(read(), std::string(255, 'a'));
    EXPECT_EQ(pc.screen.bell_count(), 3) << "one bell per refused placing";
}

TEST_F(LineInputTest, WaitingKeysArePlacedInGroupsOfSixteen) {
    // 15 groups make 240 bytes; the 16th would make 256 and is refused whole.
    type_ahead(typed(260, 'a'));
    // The last 4 keys, 260 - 16 * 16, form a short group that still fits: 240 + 4 = 244. The
    // refused group rings once, not once per byte.
    EXPECT_EQ(read(), std::string(244, 'a'));
    EXPECT_EQ(pc.screen.bell_count(), 1);
}

// With nothing else waiting each key is a group of one, so the line fills up to 255 and the other
// 5 keys ring a bell each.
TEST_F(LineInputTest, KeysTypedOneByOneArePlacedOneByOne) {
    type_one_by_one(typed(260, 'a'));
    EXPECT_EQ(read(), std::string(255, 'a'));
    EXPECT_EQ(pc.screen.bell_count(), 5);
}

// From 250 the next tab stop is 256, one byte too far, so none of the 6 blanks is placed. The
// three letters still fit, and from 253 the second tab is refused in the same way.
TEST_F(LineInputTest, TabBlanksAreOnePlacing) {
    type_ahead(typed(250, 'a'));
    type_one_by_one(Keys{tab} + typed("bcd") + tab);
    EXPECT_EQ(read(), std::string(250, 'a') + "bcd");
    EXPECT_EQ(pc.screen.bell_count(), 2);
}

TEST(LineInputBreak, CtrlCOrCtrlBreakShowBreakAndWaitForAKey) {
    for (KeyEvent break_key : {ctrl_c, ctrl_break}) {
        vm::VirtualMachine machine;
        Console screen(machine.machine());
        screen.clear_screen();
        for (KeyEvent key : typed("ab") + home + break_key + typed("zz")) machine.keyboard.press(key);
        // Due later than the break, so it is not thrown away with the "zz" typed ahead and can end
        // the wait for a key.
        machine.keyboard.press_at_tick(5, {'q', 0x10});
        int status = -1;
        try {
            services::read_line(screen, "> ");
        } catch (const services::ProgramEnd& end) {
            status = end.exit_status;
        }
        EXPECT_EQ(status, 130);
        // The cursor was at home when the break came, yet *Break* follows the text instead of
        // overwriting it.
        EXPECT_EQ(machine.row_text(1), "> ab*Break*");
        EXPECT_EQ(machine.row_text(2), "Press any key to return to system");
        EXPECT_EQ(machine.row_text(3), "");
        EXPECT_EQ((std::pair{screen.state().row, screen.state().column}), (std::pair{3, 1}));
        EXPECT_EQ(machine.keyboard.pending(), 0u) << "keys typed ahead are discarded, the later one awaited";
    }
}

// The 30 bytes fill row 1 and the cursor is already on row 2, so *Break* starts there with no
// empty row between.
TEST_F(LineInputTest, BreakAfterAFullRow) {
    type_ahead(typed(30, 'x') + ctrl_c);
    pc.keyboard.press_at_tick(5, vm::keys::space);
    EXPECT_EQ(read_to_break(path_prompt), 130);
    EXPECT_EQ(pc.row_text(2), "*Break*");
    EXPECT_EQ(pc.row_text(3), "Press any key to return to system");
}

TEST_F(LineInputTest, KeysTypedBeforeThePromptAreActedOnInOrder) {
    type_ahead(typed("xy") + left + typed("z"));
    console.print_line("listing");
    EXPECT_EQ(read(), "xz");
    EXPECT_EQ(pc.row_text(2), "> xz");
}

// Both lines are typed ahead at once, so the first call must leave the keys after its Enter for
// the second. Insert mode is still on at that Enter; carried over, it would make the second answer
// "Xcd".
TEST_F(LineInputTest, EveryLineStartsEmptyInOverwriteMode) {
    type_ahead(typed("ab") + insert + enter + typed("cd") + home + typed("X") + enter);
    EXPECT_EQ(services::read_line(console, "> "), "ab");
    EXPECT_EQ(services::read_line(console, "> "), "Xd");
}

// Standard input redirected: its bytes are the keys.
struct RedirectedCase {
    const char* name;
    std::string input;
    // One for each Enter in the input, in order; the bells are counted over all of them.
    std::vector<std::string> answers;
    int bells;
};

class RedirectedKeys : public ::testing::TestWithParam<RedirectedCase> {};

TEST_P(RedirectedKeys, BytesActAsKeys) {
    const RedirectedCase& c = GetParam();
    vm::VirtualMachine pc;
    pc.streams.redirect_input(c.input);
    Console console(pc.machine());
    console.clear_screen();
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        EXPECT_EQ(services::read_line(console, "> "), c.answers[i]);
        // The screen starts clear and each short answer moves the output on by one row, so answer
        // i stands on row i + 1.
        EXPECT_EQ(pc.screen.row_bytes(static_cast<int>(i) + 1), padded("> " + c.answers[i])) << "shown on the screen";
    }
    EXPECT_EQ(pc.screen.bell_count(), c.bells);
}

// In ControlBytesEdit, 0x0B goes home and X makes "Xbc"; 0x12 turns insert mode on and 0x0E goes
// to the end and turns it off; Y makes "XbcY"; two 0x1D go left to index 2, where Z replaces the
// c: "XbZY". ZeroIsABell gives its length because the literal would otherwise end at the zero
// byte.
INSTANTIATE_TEST_SUITE_P(LineInput, RedirectedKeys,
                         ::testing::Values(RedirectedCase{"Lines", "abc\rdef\r", {"abc", "def"}, 0},
                                           RedirectedCase{"LineFeedsDoNothing", "ab\ncd\r\n\r", {"abcd", ""}, 0},
                                           RedirectedCase{
                                               "ControlBytesEdit", "abc\x0bX\x12\x0eY\x1d\x1dZ\r", {"XbZY"}, 0},
                                           // Byte 0 is a byte like any other: no scan code follows it.
                                           RedirectedCase{"ZeroIsABell", std::string("\0Kx\r", 4), {"Kx"}, 1},
                                           RedirectedCase{"CyrillicBytes", "\xE0\xF0\r", {"\xE0\xF0"}, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// A line feed does not finish a line, so "ab\n" runs out just like "abc". The bytes read so far
// are not returned as an answer.
TEST(LineInputRedirected, EndOfInputBeforeEnterIsInputPastEndOfFile) {
    for (const std::string& input : {std::string(), std::string("abc"), std::string("ab\n")}) {
        vm::VirtualMachine pc;
        pc.streams.redirect_input(input);
        Console console(pc.machine());
        EXPECT_EQ(testing_support::failure_of([&] { services::read_line(console, "> "); }),
                  services::FailureNumber::InputPastEndOfFile);
    }
}

TEST(LineInputRedirected, ByteThreeBreaksWithoutTheKeyWait) {
    vm::VirtualMachine pc;
    // Split in two because c and d are hexadecimal digits and would otherwise be read as part of
    // the \x03 escape.
    pc.streams.redirect_input(
        "ab\x03"
        "cd\r");
    Console console(pc.machine());
    console.clear_screen();
    try {
        services::read_line(console, "> ");
        ADD_FAILURE() << "no break";
    } catch (const services::ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 130);
    }
    EXPECT_EQ(pc.row_text(1), "> ab*Break*");
    EXPECT_EQ(pc.row_text(2), "");
}

TEST(LineInputRedirected, BothStreamsShowNothingAndTheAnswerGoesToStandardOutput) {
    vm::VirtualMachine pc;
    pc.streams.redirect_input("abc\x1d\x1dX\rq\x03");
    pc.streams.redirect_output();
    Console console(pc.machine());
    console.clear_screen();
    EXPECT_EQ(services::read_line(console, "> "), "aXc");
    EXPECT_THROW(services::read_line(console, "? "), services::ProgramEnd);
    // Just the finished answer is written, with its edits already applied: neither the overwritten
    // b nor the q typed before the break appears.
    EXPECT_EQ(pc.streams.output(), "> aXc\r\n? *Break*");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc.row_text(row), "") << row;
    EXPECT_EQ(pc.screen.cursor_shape(), CursorShape::Hidden);
}

TEST(LineInputRedirected, OutputTypingShowsOnTheScreenAndTheAnswerGoesToStandardOutput) {
    vm::VirtualMachine pc;
    pc.streams.redirect_output();
    Console console(pc.machine());
    console.clear_screen();
    for (KeyEvent key : typed("abc") + left + left + enter) pc.keyboard.press(key);
    EXPECT_EQ(services::read_line(console, "> "), "abc");
    EXPECT_EQ(pc.streams.output(), "> abc\r\n") << "the answer once, whole";
    // The prompt went to standard output, so the typing starts in column 1 of the screen.
    EXPECT_EQ(pc.row_text(1), "abc");
    EXPECT_EQ((std::pair{console.state().row, console.state().column}), (std::pair{2, 1}));
}

TEST(LineInputRedirected, OutputBreakGoesToStandardOutputWithoutTheKeyWait) {
    vm::VirtualMachine pc;
    pc.streams.redirect_output();
    Console console(pc.machine());
    console.clear_screen();
    for (KeyEvent key : typed("ab") + ctrl_c) pc.keyboard.press(key);
    // No key is scripted after the break, so a wait for one would end in NoMoreKeys instead of
    // ProgramEnd.
    EXPECT_THROW(services::read_line(console, "> "), services::ProgramEnd);
    EXPECT_EQ(pc.streams.output(), "> *Break*");
    EXPECT_EQ(pc.row_text(1), "ab");
}

}  // namespace
