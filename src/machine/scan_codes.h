#pragma once

#include <cstdint>

// The PC keyboard's scan codes, as the BIOS reports them with a key: for a
// key with a character beside it, and for an extended key (character 0)
// alone.
namespace machine::scan_code {

inline constexpr std::uint8_t ctrl_break = 0x00;
inline constexpr std::uint8_t escape = 0x01;
inline constexpr std::uint8_t ctrl_at = 0x03;  // Ctrl-2
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t t = 0x14;
inline constexpr std::uint8_t enter = 0x1C;
inline constexpr std::uint8_t c = 0x2E;
inline constexpr std::uint8_t space = 0x39;
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t f10 = 0x44;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
inline constexpr std::uint8_t ctrl_left = 0x73;
inline constexpr std::uint8_t ctrl_right = 0x74;
inline constexpr std::uint8_t ctrl_end = 0x75;
inline constexpr std::uint8_t ctrl_page_down = 0x76;
inline constexpr std::uint8_t ctrl_home = 0x77;
inline constexpr std::uint8_t f11 = 0x85;
inline constexpr std::uint8_t f12 = 0x86;

}  // namespace machine::scan_code
