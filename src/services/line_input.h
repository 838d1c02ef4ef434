#pragma once

#include <string>
#include <string_view>

#include "services/console.h"

namespace services {

// Writes the prompt and reads one line typed after it (at most 255 bytes).
// At the end of redirected input before Enter: failure 62.
std::string read_line(Console& console, std::string_view prompt);

}  // namespace services
