#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "machine/dos_services.h"

namespace services {

// The longest qualified path DOS's own buffers take.
inline constexpr std::size_t qualified_path_limit = 128;

// A full DOS path and the index in it where its last component begins
// (the path's length when it ends with a separator).
struct QualifiedPath {
    std::string path;
    std::size_t last_component = 0;

    std::string_view last_component_text() const { return std::string_view(path).substr(last_component); }
};

// Makes a file name or listing pattern a full DOS path: the drive and its
// current directory put in where missing, ASCII letters upper case, each
// name cut to 8 + 3, "." and ".." resolved. Both separators are accepted
// and stay as typed; wildcards stay. Raises 64 for a malformed name, 68 for
// a drive that is not there, and a critical error of the drive by its
// failure.
QualifiedPath qualify_path(machine::DosServices& dos, std::string_view text);

}  // namespace services
