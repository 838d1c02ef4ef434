#pragma once

#include <string_view>

#include "music/variable_table.h"
#include "services/console.h"
#include "services/text_file_input.h"

namespace music {

// Validates the open music file up to its "music:" line and loads its
// variables. False after a format error: the channel is closed and the
// message printed.
bool load_music_file(services::Console& console, services::TextFileInput& files, VariableTable& variables,
                     std::string_view file_name);

}  // namespace music
