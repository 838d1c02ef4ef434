#pragma once

#include <string>
#include <string_view>

namespace services {

// Without the spaces (byte 32 only) at the start, respectively the end.
std::string trim_start(std::string_view text);
std::string trim_end(std::string_view text);

}  // namespace services
