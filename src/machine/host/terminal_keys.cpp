#include "machine/host/terminal_keys.h"

#include <curses.h>

#include <array>

#include "machine/code_page_866.h"

namespace host {

namespace {

constexpr DecodedKey key(std::uint8_t char_code, std::uint8_t scan_code) {
    return {KeyOutcome::Key, {char_code, scan_code}};
}
constexpr DecodedKey extended(std::uint8_t scan_code) { return key(0, scan_code); }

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
const CodeKey code_keys[] = {
    {KEY_UP, 0x48},    {KEY_DOWN, 0x50},  {KEY_LEFT, 0x4B},   {KEY_RIGHT, 0x4D},
    {KEY_HOME, 0x47},  {KEY_END, 0x4F},   {KEY_PPAGE, 0x49},  {KEY_NPAGE, 0x51},
    {KEY_IC, 0x52},    {KEY_DC, 0x53},    {KEY_A1, 0x47},     {KEY_A3, 0x49},
    {KEY_C1, 0x4F},    {KEY_C3, 0x51},    {KEY_SLEFT, 0x4B},  {KEY_SRIGHT, 0x4D},
    {KEY_SHOME, 0x47}, {KEY_SEND, 0x4F},  {KEY_SIC, 0x52},    {KEY_SDC, 0x53},
    {KEY_BTAB, 0x0F},
    {key_code::ctrl_left, 0x73},  {key_code::ctrl_right, 0x74}, {key_code::ctrl_end, 0x75},
    {key_code::ctrl_page_down, 0x76}, {key_code::ctrl_home, 0x77},
};

}  // namespace

std::span<const ExtraKey> extra_keys() { return extras; }

DecodedKey decode_character(char32_t character) {
    switch (character) {
        case 0: return extended(0x03);  // Ctrl-@, as Ctrl-2 gives it on the PC
        case 8:
        case 127: return key(8, 0x0E);  // terminals send either for Backspace
        case 9: return key(9, 0x0F);
        case 13: return key(13, 0x1C);
        case 27: return key(27, 0x01);
        default: break;
    }
    std::optional<std::uint8_t> byte = machine::unicode_to_cp866(character);
    if (!byte) return {KeyOutcome::Bell, {}};
    return key(*byte, 0);
}

DecodedKey decode_key_code(int code) {
    if (code == KEY_BACKSPACE) return key(8, 0x0E);
    if (code == KEY_ENTER) return key(13, 0x1C);
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(static_cast<std::uint8_t>(0x3B + code - KEY_F(1)));
    if (code == KEY_F(11)) return extended(0x85);
    if (code == KEY_F(12)) return extended(0x86);
    for (const CodeKey& entry : code_keys) {
        if (entry.code == code) return extended(entry.scan_code);
    }
    return {KeyOutcome::Ignore, {}};
}

}  // namespace host
