#pragma once

#include <string>
#include <vector>

namespace importer {

// A key number as MIDI counts them: 69 is the A of 440 Hz, 72 is pctune's
// do of octave 3.
using Key = int;

// The longest tune an input may make, in seconds: past a day it is surely
// a fault of the input, and seconds that large lose the fractions that
// tell one note's start from its end.
inline constexpr double longest_tune_seconds = 24.0 * 3600.0;

// One note of the input, its start and end from the start of the tune.
struct Note {
    Key key = 0;
    double start_seconds = 0.0;
    double end_seconds = 0.0;
};

// A tune as read from any input: its notes in the order they start, which
// may overlap (chords, several voices), with rests where they leave gaps.
// The speaker plays one at a time: which, tick by tick, is for the timeline
// to choose (tick_timeline.h).
struct Melody {
    std::vector<Note> notes;
    // Where the input starts a bar, a phrase or a line: a music line of
    // its own starts there.
    std::vector<double> line_start_seconds;
    // The end of the tune, past its last note when it ends with a rest.
    double end_seconds = 0.0;
    // What the reader had to make of the input, a line each, for standard
    // error.
    std::vector<std::string> warnings;
};

}  // namespace importer
