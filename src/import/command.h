#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace importer {

// pctune-import with its arguments (the program's name first): reads the
// input, writes the music files or the one to standard output, and says
// what went wrong on err. The exit status is one of tune/command_line.h.
int run_command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace importer
