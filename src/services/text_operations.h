#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte-wise operations on texts of code page 866 bytes. Positions count from
// 1; counts, starts and codes are 16-bit as everywhere in the program; a bad
// one raises IllegalFunctionCall.
namespace services {

// The longest text the program can hold.
inline constexpr int max_text_length = 32767;

// Without the spaces (byte 32 only) at the start, respectively the end.
std::string trim_start(std::string_view text);
std::string trim_end(std::string_view text);
// Without the spaces at either end: the end first, then the start.
std::string trim_spaces(std::string_view text);

// A to Z, and the accented capitals of code page 850, become lower case.
// The upper half of the table changes Cyrillic letters and box drawing of
// code page 866 all the same; no byte crosses into the lower half.
std::string to_lower(std::string_view text);

// The first position at which pattern stands in text, 0 when it does not;
// an empty pattern stands at 1 in any text but the empty one.
int find_text(std::string_view text, std::string_view pattern);

// At most count bytes from the start, the end, or from position start on.
std::string left_part(std::string_view text, std::int16_t count);
std::string right_part(std::string_view text, std::int16_t count);
std::string middle_part(std::string_view text, std::int16_t start, std::int16_t count);

// The first byte, 0 to 255.
int first_code(std::string_view text);

// count spaces.
std::string spaces(std::int16_t count);

// The one byte code, 0 to 255.
std::string char_text(std::int16_t code);

int text_length(std::string_view text);

// a followed by b; a result above max_text_length is IllegalFunctionCall,
// running out of memory OutOfStringSpace.
std::string join_texts(std::string_view a, std::string_view b);

}  // namespace services
