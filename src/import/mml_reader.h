#pragma once

#include <string_view>
#include <vector>

#include "import/input_error.h"
#include "import/melody.h"

namespace importer {

// A tune read from PLAY strings, and the warnings of the reading, each at
// its line and column.
struct MmlInput {
    Melody melody;
    std::vector<InputError> warnings;
};

// The music strings of BASIC's PLAY statement: one string a line, or the
// PLAY statements of a BASIC program when the text is one. Octave, length,
// tempo and mode carry from one string to the next, and each string starts
// a music line. A fault raises an InputError at its line and column.
MmlInput read_mml(std::string_view text);

// Whether the text holds a PLAY statement: PLAY with a string, a string
// variable or a parenthesis.
bool has_play_statement(std::string_view text);

}  // namespace importer
