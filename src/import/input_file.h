#pragma once

#include <cstddef>
#include <string>

namespace importer {

// The most an input may hold: far more than any tune, little enough that
// an input without end (/dev/zero, a pipe fed forever) is refused in a
// moment instead of filling the memory.
inline constexpr std::size_t most_input_bytes = std::size_t{64} << 20;

// The whole of the file named, or of standard input for "-". Raises
// std::runtime_error with the reason ("is a directory", "larger than 64 MB
// ...") for a file that cannot be read whole.
std::string read_input_file(const std::string& name);

}  // namespace importer
