/*
 * Turns what curses reads from the terminal into the character and scan code pairs of a PC
 * keyboard. Terminal::open_key_input first binds the extra sequences to their own codes; from then
 * on Terminal::read_key passes plain characters to decode_character and curses key codes, the
 * extra ones included, to decode_key_code. Both work from constant tables and keep no state
 * between keys.
 */
#include "machine/host/terminal_keys.h"

#include <curses.h>

#include <array>

#include "machine/code_page_866.h"
#include "machine/scan_codes.h"

namespace host {

namespace {

constexpr DecodedKey key(std::uint8_t char_code, std::uint8_t scan_code) {
    return {KeyOutcome::Key, {char_code, scan_code}};
}
// Character code 0 marks a key without a character, so the scan code alone identifies it.
constexpr DecodedKey extended(std::uint8_t scan_code) { return key(0, scan_code); }

// Each code here needs a row in code_keys too, or decode_key_code ignores the key.
constexpr std::array<ExtraKey, 5> extras{{
    {"kLFT5", "\033[1;5D", key_code::ctrl_left},
    {"kRIT5", "\033[1;5C", key_code::ctrl_right},
    {"kEND5", "\033[1;5F", key_code::ctrl_end},
    {"kHOM5", "\033[1;5H", key_code::ctrl_home},
    {"kNXT5", "\033[6;5~", key_code::ctrl_page_down},
}};

struct CodeKey {
    int code;
    std::uint8_t scan_code;
};

// The PC scan codes of the keys the program knows, from the enhanced
// keyboard's table. The keypad corners are the keys printed on them.
namespace sc = machine::scan_code;

// Shifted keys share the plain key's scan code. Shift-Tab shares Tab's as well, and differs from
// it by character code 0 instead of 9.
const CodeKey code_keys[] = {
    {KEY_UP, sc::up},
    {KEY_DOWN, sc::down},
    {KEY_LEFT, sc::left},
    {KEY_RIGHT, sc::right},
    {KEY_HOME, sc::home},
    {KEY_END, sc::end},
    {KEY_PPAGE, sc::page_up},
    {KEY_NPAGE, sc::page_down},
    {KEY_IC, sc::insert},
    {KEY_DC, sc::del},
    {KEY_A1, sc::home},
    {KEY_A3, sc::page_up},
    {KEY_C1, sc::end},
    {KEY_C3, sc::page_down},
    {KEY_SLEFT, sc::left},
    {KEY_SRIGHT, sc::right},
    {KEY_SHOME, sc::home},
    {KEY_SEND, sc::end},
    {KEY_SIC, sc::insert},
    {KEY_SDC, sc::del},
    {KEY_BTAB, sc::tab},
    {key_code::ctrl_left, sc::ctrl_left},
    {key_code::ctrl_right, sc::ctrl_right},
    {key_code::ctrl_end, sc::ctrl_end},
    {key_code::ctrl_page_down, sc::ctrl_page_down},
    {key_code::ctrl_home, sc::ctrl_home},
};

}  // namespace

std::span<const ExtraKey> extra_keys() { return extras; }

DecodedKey decode_character(char32_t character) {
    switch (character) {
        case 0:
            return extended(sc::ctrl_at);  // Ctrl-@, as Ctrl-2 gives it on the PC
        case 8:
        case 127:
            return key(8, sc::backspace);  // terminals send either for Backspace
        case 9:
            return key(9, sc::tab);
        case 13:
            return key(13, sc::enter);
        case 27:
            return key(27, sc::escape);
        default:
            break;
    }
    std::optional<std::uint8_t> byte = machine::unicode_to_cp866(character);
    if (!byte) return {KeyOutcome::Bell, {}};
    // The terminal sends a character, not the key pressed, so the scan code stays 0.
    return key(*byte, 0);
}

DecodedKey decode_key_code(int code) {
    if (code == KEY_BACKSPACE) return key(8, sc::backspace);
    if (code == KEY_ENTER) return key(13, sc::enter);
    // Needs consecutive scan codes from F1 to F10: KEY_F(3) gives sc::f1 + 2.
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(static_cast<std::uint8_t>(sc::f1 + code - KEY_F(1)));
    if (code == KEY_F(11)) return extended(sc::f11);
    if (code == KEY_F(12)) return extended(sc::f12);
    for (const CodeKey& entry : code_keys) {
        if (entry.code == code) return extended(entry.scan_code);
    }
    return {KeyOutcome::Ignore, {}};
}

}  // namespace host
