#pragma once

#include <string_view>

#include "music/variable_table.h"
#include "services/console.h"
#include "services/text_file_input.h"

namespace music {

// The channel the music file is always read on.
inline constexpr int music_channel = 1;

// Checks the music file open on its channel from the "var:" line to the
// "music:" line, then reads it again from the start into the table and
// leaves the channel on the first music line. False after a format error:
// the channel is closed and the error's message printed. A failure of the
// file or of a value (reading past the end, a value out of range) is
// raised for the dialogue to route.
bool load_music_file(services::Console& console, services::TextFileInput& files, VariableTable& variables,
                     std::string_view file_name);

}  // namespace music
