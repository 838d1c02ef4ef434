#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "play/play_options.h"

namespace play {

// Does what the options ask: checks the file, writes its sound, or plays
// it, saying on err what went wrong. The exit status (tune/command_line.h):
// done, failed for a file that cannot be played or written, usage for an
// output it will not write, or 128 + the number of a signal that ended it.
int run_play_command(const PlayOptions& options, std::ostream& err);

// pctune-play with its arguments (the program's name first).
int run_command(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace play
