#pragma once

#include <string_view>
#include <vector>

namespace importer {

// The lines of a text input, without their line ends (LF, CR LF or a lone
// CR), numbered from 1. A UTF-8 byte-order mark before the first line is
// no part of it: editors on other systems put one there.
struct TextLine {
    int number = 0;
    std::string_view text;
};

std::vector<TextLine> text_lines(std::string_view text);

// Whether a line holds only spaces and tabs.
bool is_blank(std::string_view line);

}  // namespace importer
