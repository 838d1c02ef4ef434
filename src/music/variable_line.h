#pragma once

#include <string>
#include <string_view>

#include "music/variable_table.h"

namespace music {

inline constexpr std::string_view header_marker = "var:";
inline constexpr std::string_view music_marker = "music:";

// A line as the validation looks at it: spaces off its end, then off its
// start, then lower case. The markers are compared in this form, so spaces
// around them and letter case do not count, a tab does.
std::string prepared_line(std::string_view line);

// Whether a code is a Latin letter, A to Z or a to z: what a variable's
// name starts with, and so a music token that names one.
bool is_latin_letter(int code);

// Whether a prepared line has the shape of a variable line: an "=" somewhere
// and a Latin letter first.
bool is_variable_line(std::string_view prepared);

// The variable a line as read declares: the name before its first "=",
// trimmed, case kept; the value read from the text after it. A value out of
// the 16-bit range, or a misused type suffix, raises its failure.
Variable read_variable(std::string_view line);

}  // namespace music
