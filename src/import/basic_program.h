#pragma once

#include <string_view>

#include "import/mml_reader.h"

namespace importer {

// The tune the PLAY statements of a BASIC program play, read in line
// order without running the program: PLAY with up to three voices, string
// variables given quoted strings, '+', VARPTR$ and PLAY (...); several
// statements a line after ':', a '_' at a line's end going on to the next
// line, comments passed over. A string the program computes, or builds in
// a loop, cannot be known: PLAY of one raises an InputError at its place,
// naming the construct. The voices all go into the melody, each note in
// start order.
MmlInput read_basic_program(std::string_view text);

// Whether a line holds a PLAY statement of a program.
bool is_play_statement_line(std::string_view line);

}  // namespace importer
