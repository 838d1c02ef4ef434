#pragma once

#include <optional>
#include <string>

#include "machine/drive/held_directory.h"

namespace host {

// The directory the program was started in, held for drive C:. Its path is
// never asked for, so it may be of any length. A directory deleted before
// the start is no drive: nothing, and problem says so. One that cannot be
// read is still held, and the drive reports why at each search and open.
std::optional<machine::HeldDirectory> hold_start_directory(std::string& problem);

}  // namespace host
