#pragma once

#include <cstddef>
#include <string_view>

namespace services {

// A number read from the start of a text, and how many bytes of the text it
// took, leading blanks and an accepted type suffix included.
struct ScannedNumber {
    double value = 0.0;
    std::size_t length = 0;
};

// Reads the number a text starts with, looking at the whole text: decimal
// with blanks ignored inside it, or "&H" hexadecimal and "&O" octal, each
// with its optional type suffix. Raises Overflow (a value beyond the double
// range, a hexadecimal or octal number over 32 bits or negated) or
// TypeMismatch (a suffix that does not suit the number).
ScannedNumber scan_number(std::string_view text);

// The value of the number a text starts with; the rest of the text is
// ignored. Of a text of 128 bytes or more, only the 128 bytes after its
// leading spaces, tabs and line feeds are read.
double read_number(std::string_view text);

}  // namespace services
