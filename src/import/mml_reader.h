#pragma once

#include <string_view>

#include "import/melody.h"

namespace importer {

// The music strings of BASIC's PLAY statement: one string a line, or the
// PLAY "..." statements of a BASIC program when the text has any. Octave,
// length, tempo and mode carry from one string to the next, and each
// string starts a music line. A fault raises an InputError at its line and
// column.
Melody read_mml(std::string_view text);

// Whether the text holds a PLAY statement with a string.
bool has_play_statement(std::string_view text);

}  // namespace importer
