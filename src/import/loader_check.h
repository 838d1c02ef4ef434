#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace importer {

// What pctune's own loader and player find wrong with a music file, as
// UTF-8 text, or nothing when it loads and every token of every line is a
// divisor or a variable it declares.
std::optional<std::string> loader_problem(std::string_view music_file);

}  // namespace importer
