// The terminal's key input as a user's terminal sends it: byte sequences
// of xterm, the Linux console, tmux and screen, through curses and the
// terminal description of each, to the PC keys.
#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"

namespace {

using host::DecodedKey;
using host::KeyOutcome;

// The scan code defaults to 0, which stands for a bare character such as a Ctrl or Cyrillic
// letter; Backspace, Tab, Enter and Esc have to name theirs.
constexpr DecodedKey key(std::uint8_t char_code, std::uint8_t scan_code = 0) {
    return {KeyOutcome::Key, {char_code, scan_code}};
}
// An extended key carries character code 0 and is told apart by its scan code alone:
// extended(0x48), the Up key, is {0, 0x48}.
constexpr DecodedKey extended(std::uint8_t scan_code) { return key(0, scan_code); }
constexpr DecodedKey bell{KeyOutcome::Bell, {}};

// The keys decoded from what was typed, waiting (with a generous deadline)
// until count have come.
std::vector<DecodedKey> keys(PseudoTerminal& pty, std::size_t count) {
    std::vector<DecodedKey> got;
    // When the deadline passes, keys returns the fewer keys it has instead of failing, so callers
    // must check the size before they index the result.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The count is looked at only between rounds, while the inner loop takes everything ready. The
    // result can therefore hold more than count keys, which is how a sequence wrongly split into
    // several keys can show up.
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        // Reading comes before polling because curses may already hold input it took from the
        // descriptor, and poll would not report that.
        while (std::optional<DecodedKey> decoded = pty.terminal().read_key()) {
            // Ignored input does not count towards the total, but a Bell does, so the euro sign
            // case gets its one result.
            if (decoded->outcome != KeyOutcome::Ignore) got.push_back(*decoded);
        }
        pollfd input{pty.terminal().fd(), POLLIN, 0};
        // The short timeout brings the loop back to read_key and to the deadline even if no byte
        // comes. The result of poll is not needed, as the next round tries to read either way.
        poll(&input, 1, 10);
        pty.output();  // what curses sends the terminal is of no interest here
    }
    return got;
}

struct Typed {
    const char* name;
    std::string bytes;
    DecodedKey expected;
};

// One terminal serves all the cases of a type, so a key left over from one case would turn up in
// the next. A failed ASSERT leaves only this function; a test that calls it twice still runs the
// second type.
void expect_keys(const char* type, const std::vector<Typed>& cases) {
    PseudoTerminal pty(type);
    ASSERT_TRUE(pty.ready()) << type << ": " << pty.problem();
    for (const Typed& typed : cases) {
        SCOPED_TRACE(std::string(type) + ": " + typed.name);
        ASSERT_TRUE(pty.type(typed.bytes));
        std::vector<DecodedKey> got = keys(pty, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], typed.expected);
    }
}

// What every terminal sends alike.
const std::vector<Typed> common_keys = {
    {"a", "a", key('a')},
    {"Backspace as DEL", "\x7f", key(8, 0x0E)},
    {"Backspace as Ctrl-H", "\x08", key(8, 0x0E)},
    {"Enter", "\r", key(13, 0x1C)},
    {"Ctrl-J", "\n", key(10)},
    {"Tab", "\t", key(9, 0x0F)},
    {"lone Esc", "\x1b", key(27, 0x01)},
    {"Ctrl-C", "\x03", key(3)},
    {"Ctrl-Z", "\x1a", key(26)},
    {"Ctrl-S", "\x13", key(19)},
    {"Ctrl-Q", "\x11", key(17)},
    {"Ctrl-backslash", "\x1c", key(28)},
    {"ё in UTF-8", "ё", key(0xF1)},
    {"Я in UTF-8", "Я", key(0x9F)},
    {"р in UTF-8, a letter, not an extended key", "р", key(0xE0)},
    {"box drawing in UTF-8", "╬", key(0xCE)},
    {"euro sign: no byte for it", "€", bell},
    {"PgUp", "\x1b[5~", extended(0x49)},
    {"PgDn", "\x1b[6~", extended(0x51)},
    {"Ins", "\x1b[2~", extended(0x52)},
    {"Del", "\x1b[3~", extended(0x53)},
    {"F6", "\x1b[17~", extended(0x40)},
    {"F10", "\x1b[21~", extended(0x44)},
    {"F11", "\x1b[23~", extended(0x85)},
    {"F12", "\x1b[24~", extended(0x86)},
};

// Taking own by value leaves the caller's list and common_keys unchanged. The terminal's own cases
// run first.
std::vector<Typed> with_common(std::vector<Typed> own) {
    own.insert(own.end(), common_keys.begin(), common_keys.end());
    return own;
}

// xterm and tmux send the modified keys alike.
const std::vector<Typed> xterm_ctrl_keys = {
    {"Ctrl-Left", "\x1b[1;5D", extended(0x73)},
    {"Ctrl-Right", "\x1b[1;5C", extended(0x74)},
    {"Ctrl-End", "\x1b[1;5F", extended(0x75)},
    {"Ctrl-PgDn", "\x1b[6;5~", extended(0x76)},
    {"Ctrl-Home", "\x1b[1;5H", extended(0x77)},
    {"F1", "\x1bOP", extended(0x3B)},
    {"F4", "\x1bOS", extended(0x3E)},
    {"F5", "\x1b[15~", extended(0x3F)},
    {"Up, keypad mode", "\x1bOA", extended(0x48)},
    {"Down, keypad mode", "\x1bOB", extended(0x50)},
    {"Right, keypad mode", "\x1bOC", extended(0x4D)},
    {"Left, keypad mode", "\x1bOD", extended(0x4B)},
};

std::vector<Typed> xterm_like(std::vector<Typed> own) {
    // The three lists add up: xterm runs its own 3 cases, then these 12, then the 25 common ones,
    // 40 in all.
    own.insert(own.end(), xterm_ctrl_keys.begin(), xterm_ctrl_keys.end());
    return with_common(own);
}

TEST(TerminalInput, XtermKeys) {
    expect_keys("xterm-256color", xterm_like({
                                      {"Home", "\x1bOH", extended(0x47)},
                                      {"End", "\x1bOF", extended(0x4F)},
                                      {"keypad Enter", "\x1bOM", key(13, 0x1C)},
                                  }));
}

// The function keys here differ from the arrows by one more bracket: \x1b[A is Up, while \x1b[[A
// is F1.
TEST(TerminalInput, LinuxConsoleKeys) {
    expect_keys("linux", with_common({
                             {"Up", "\x1b[A", extended(0x48)},
                             {"Down", "\x1b[B", extended(0x50)},
                             {"Right", "\x1b[C", extended(0x4D)},
                             {"Left", "\x1b[D", extended(0x4B)},
                             {"Home", "\x1b[1~", extended(0x47)},
                             {"End", "\x1b[4~", extended(0x4F)},
                             {"F1", "\x1b[[A", extended(0x3B)},
                             {"F5", "\x1b[[E", extended(0x3F)},
                         }));
}

// tmux sends the same keys whether it calls itself screen or tmux; the
// screen description lacks the Ctrl keys, which come in xterm's form.
TEST(TerminalInput, TmuxAndScreenKeys) {
    const std::vector<Typed> tmux_keys = xterm_like({
        {"Home", "\x1b[1~", extended(0x47)},
        {"End", "\x1b[4~", extended(0x4F)},
    });
    expect_keys("screen", tmux_keys);
    expect_keys("tmux-256color", tmux_keys);
}

// All 18 bytes are typed at once and must come apart into seven keys. An escape byte followed by
// the rest of a sequence must not be taken for a lone Esc, and the two bytes of б must join into
// the one key 0xA1.
TEST(TerminalInput, KeysTypedAheadComeInOrder) {
    PseudoTerminal pty("xterm-256color");
    ASSERT_TRUE(pty.ready()) << pty.problem();
    ASSERT_TRUE(pty.type("a\x1bOAб\x1b[3~\r\x1b[1;5Dz"));
    std::vector<DecodedKey> expected = {key('a'),      extended(0x48), key(0xA1), extended(0x53),
                                        key(13, 0x1C), extended(0x73), key('z')};
    EXPECT_EQ(keys(pty, expected.size()), expected);
}

}  // namespace
