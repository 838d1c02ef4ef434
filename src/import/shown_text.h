#pragma once

#include <string>
#include <string_view>

namespace importer {

// Text for a message line, with every byte a terminal would not print as
// it is written "\x1b": control bytes, DEL, and bytes that are not part of
// a well-formed UTF-8 character (or that form a C1 control). Backslashes
// stay as they are; UTF-8 letters are shown.
std::string shown_text(std::string_view text);

}  // namespace importer
