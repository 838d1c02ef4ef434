#pragma once

#include <string>
#include <string_view>

#include "services/console.h"

namespace services {

// Writes the prompt and reads the line typed after it (at most 255 bytes) in
// the line editor. Ctrl-C or Ctrl-Break ends the program (ProgramEnd, exit
// status 130). At the end of redirected input before Enter: failure 62.
std::string read_line(Console& console, std::string_view prompt);

}  // namespace services
