/*
 * Checks by direct calls, with no terminal open, how input becomes PC keys, each a character code
 * with a scan code. Numbers that stand for whole keys go through decode_key_code, and Unicode
 * characters through decode_character; either may also answer with an outcome other than a key.
 * The last test ties the table of extra keys to the first path, since each code in it must decode
 * to its Ctrl key. The tests share no changing state and can run in any order.
 */
#include "machine/host/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using host::DecodedKey;
using host::KeyOutcome;
using machine::KeyEvent;

// Character code 0 marks the key as extended, so the scan code alone says which one it is.
constexpr DecodedKey extended(std::uint8_t scan_code) { return {KeyOutcome::Key, {0, scan_code}}; }
// Expected for codes that have no PC key. Curses reports a resize or the mouse as key codes too,
// and these must not reach the program as typing.
constexpr DecodedKey ignored{KeyOutcome::Ignore, {}};

struct CodeCase {
    const char* name;
    int code;
    DecodedKey expected;
};

// The function keys do not form one run. F1 to F10 go from 0x3B up to 0x3B + 9 = 0x44, but F11 is
// 0x85, not 0x45, so the rows for F10 and F11 hold both sides of the jump. Backspace and keypad
// Enter are not extended: they carry the characters 8 and 13.
TEST(TerminalKeys, FunctionKeysBecomeThePcExtendedKeys) {
    const CodeCase cases[] = {
        {"Up", KEY_UP, extended(0x48)},
        {"Down", KEY_DOWN, extended(0x50)},
        {"Left", KEY_LEFT, extended(0x4B)},
        {"Right", KEY_RIGHT, extended(0x4D)},
        {"Home", KEY_HOME, extended(0x47)},
        {"End", KEY_END, extended(0x4F)},
        {"PgUp", KEY_PPAGE, extended(0x49)},
        {"PgDn", KEY_NPAGE, extended(0x51)},
        {"Ins", KEY_IC, extended(0x52)},
        {"Del", KEY_DC, extended(0x53)},
        {"keypad Home", KEY_A1, extended(0x47)},
        {"keypad PgDn", KEY_C3, extended(0x51)},
        {"Ctrl-Left", host::key_code::ctrl_left, extended(0x73)},
        {"Ctrl-Right", host::key_code::ctrl_right, extended(0x74)},
        {"Ctrl-End", host::key_code::ctrl_end, extended(0x75)},
        {"Ctrl-PgDn", host::key_code::ctrl_page_down, extended(0x76)},
        {"Ctrl-Home", host::key_code::ctrl_home, extended(0x77)},
        {"F1", KEY_F(1), extended(0x3B)},
        {"F5", KEY_F(5), extended(0x3F)},
        {"F10", KEY_F(10), extended(0x44)},
        {"F11", KEY_F(11), extended(0x85)},
        {"F12", KEY_F(12), extended(0x86)},
        {"Backspace", KEY_BACKSPACE, {KeyOutcome::Key, {8, 0x0E}}},
        {"keypad Enter", KEY_ENTER, {KeyOutcome::Key, {13, 0x1C}}},
        {"F13, no PC key", KEY_F(13), ignored},
        {"resize", KEY_RESIZE, ignored},
        {"mouse", KEY_MOUSE, ignored},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(host::decode_key_code(c.code), c.expected) << c.name;
    }
}

struct CharacterCase {
    const char* name;
    char32_t character;
    KeyOutcome outcome;
    // Compared only where the outcome is Key; the 0 in the Bell rows is a filler.
    std::uint8_t char_code;
};

// The small Cyrillic letters are split in the code page, though п and р are neighbours in Unicode.
// Counting from А at 0x80, п lies 0x2F further on, at 0xAF; р would be next at 0xB0 but is at
// 0xE0. One offset for the whole alphabet would fail from р on.
TEST(TerminalKeys, CharactersBecomeCodePage866Bytes) {
    const CharacterCase cases[] = {
        {"a", U'a', KeyOutcome::Key, 'a'},
        {"~", U'~', KeyOutcome::Key, '~'},
        {"DEL from Backspace", 127, KeyOutcome::Key, 8},
        {"Ctrl-H", 8, KeyOutcome::Key, 8},
        {"Enter", 13, KeyOutcome::Key, 13},
        {"Ctrl-J", 10, KeyOutcome::Key, 10},
        {"Esc", 27, KeyOutcome::Key, 27},
        {"Tab", 9, KeyOutcome::Key, 9},
        {"Ctrl-C", 3, KeyOutcome::Key, 3},
        {"Ctrl-Z", 26, KeyOutcome::Key, 26},
        {"Ctrl-S", 19, KeyOutcome::Key, 19},
        {"Ctrl-Q", 17, KeyOutcome::Key, 17},
        {"Ctrl-backslash", 28, KeyOutcome::Key, 28},
        {"А", U'А', KeyOutcome::Key, 0x80},
        {"п", U'п', KeyOutcome::Key, 0xAF},
        {"р", U'р', KeyOutcome::Key, 0xE0},
        {"я", U'я', KeyOutcome::Key, 0xEF},
        {"Ё", U'Ё', KeyOutcome::Key, 0xF0},
        {"ё", U'ё', KeyOutcome::Key, 0xF1},
        {"№", U'№', KeyOutcome::Key, 0xFC},
        {"box drawing", U'╬', KeyOutcome::Key, 0xCE},
        {"euro sign", U'€', KeyOutcome::Bell, 0},
        {"a umlaut", U'ä', KeyOutcome::Bell, 0},
        {"C1 control", 0x85, KeyOutcome::Bell, 0},
        {"emoji", U'\U0001F600', KeyOutcome::Bell, 0},
    };
    for (const CharacterCase& c : cases) {
        DecodedKey decoded = host::decode_character(c.character);
        EXPECT_EQ(decoded.outcome, c.outcome) << c.name;
        if (c.outcome == KeyOutcome::Key) {
            EXPECT_EQ(decoded.key.char_code, c.char_code) << c.name;
        }
    }
}

TEST(TerminalKeys, TypedLettersAreNeverExtendedKeys) {
    // р (0xE0) and Ё (0xF0) with a scan code would read as extended keys on
    // the enhanced keyboard; typed on the terminal they are letters.
    for (char32_t letter : {U'р', U'Ё', U'a', U'Я'}) {
        DecodedKey decoded = host::decode_character(letter);
        // A character code of 0 would make the letter an extended key.
        EXPECT_NE(decoded.key.char_code, 0);
        EXPECT_EQ(decoded.key.scan_code, 0);
    }
    // Ctrl-@ is the PC's Ctrl-2, not Ctrl-Break (0, 0).
    EXPECT_EQ(host::decode_character(0), extended(0x03));
}

TEST(TerminalKeys, ExtraSequencesNameTheirKeys) {
    struct Expected {
        const char* capability;
        const char* xterm_sequence;
        std::uint8_t scan_code;
    };
    const Expected expected[] = {
        {"kLFT5", "\033[1;5D", 0x73}, {"kRIT5", "\033[1;5C", 0x74}, {"kEND5", "\033[1;5F", 0x75},
        {"kNXT5", "\033[6;5~", 0x76}, {"kHOM5", "\033[1;5H", 0x77},
    };
    // With the sizes equal and each of the five different names found below, the table can hold no
    // other key. A key added to it needs a row here as well.
    ASSERT_EQ(host::extra_keys().size(), std::size(expected));
    std::set<int> codes;
    for (const Expected& e : expected) {
        bool found = false;
        for (const host::ExtraKey& extra : host::extra_keys()) {
            // The names are C strings, so == would compare addresses instead of text. The loop
            // does not stop at a match, so a name listed twice would have both its entries
            // checked.
            if (std::strcmp(extra.capability, e.capability) != 0) continue;
            found = true;
            EXPECT_STREQ(extra.xterm_sequence, e.xterm_sequence) << e.capability;
            EXPECT_EQ(host::decode_key_code(extra.code), extended(e.scan_code)) << e.capability;
            // Codes above KEY_MAX cannot clash with those curses gives its own keys.
            EXPECT_GT(extra.code, KEY_MAX) << e.capability;
            codes.insert(extra.code);
        }
        EXPECT_TRUE(found) << e.capability;
    }
    // The set drops repeated codes, so two keys with the same code would leave four entries
    // instead of five.
    EXPECT_EQ(codes.size(), std::size(expected)) << "two sequences share a code";
}

}  // namespace
