#pragma once

#include <string>
#include <string_view>

namespace flow {

// The width every entry takes in a listing.
inline constexpr int directory_cell_width = 18;

// An entry as the listing prints it: the name up to its first '.' in 8
// columns, the rest from that '.' on in 4, then "<DIR> " or six spaces.
// "." and ".." thus show an empty name and their dots as the extension.
std::string directory_cell(std::string_view name, bool is_directory);

}  // namespace flow
