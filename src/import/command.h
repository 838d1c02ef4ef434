#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace importer {

// Exit statuses: done, a fault of the input or the output, bad usage.
inline constexpr int exit_done = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;

// pctune-import with its arguments (the program's name first): reads the
// input, writes the music files or the one to standard output, and says
// what went wrong on err.
int run_command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace importer
