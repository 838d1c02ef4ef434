/*
 * Builds one directory entry as fixed-width text from two padded name fields and a directory mark.
 */
#include "flow/directory_cell.h"

#include <algorithm>

namespace flow {

namespace {

constexpr std::size_t name_width = 8;
constexpr std::size_t extension_width = 4;

// A name longer than its field keeps all its characters.
void append_field(std::string& cell, std::string_view text, std::size_t width) {
    cell += text;
    // The min stops the unsigned subtraction from wrapping: ten characters in a field of 8 add 8 -
    // 8 = 0 spaces.
    cell.append(width - std::min(width, text.size()), ' ');
}

}  // namespace

std::string directory_cell(std::string_view name, bool is_directory) {
    auto dot = std::min(name.find('.'), name.size());
    std::string cell;
    cell.reserve(directory_cell_width);
    append_field(cell, name.substr(0, dot), name_width);
    append_field(cell, name.substr(dot), extension_width);
    cell += is_directory ? "<DIR> " : "      ";
    return cell;
}

}  // namespace flow
