#pragma once

#include <array>

namespace host {

// The character the terminal is given for each code page 866 byte, for
// the character set of the current locale (LC_CTYPE): the byte's own
// character where that set has it and the terminal gives it one cell, a
// question mark where not, so that every byte still takes its one cell.
std::array<wchar_t, 256> screen_characters();

inline constexpr wchar_t missing_character = L'?';

}  // namespace host
