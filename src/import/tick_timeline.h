#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "import/melody.h"
#include "import/timer_clock.h"

namespace importer {

// A tune as the player sounds it: a key or a rest for every tick.
struct TickTune {
    std::vector<std::optional<Key>> ticks;
    // The ticks where a music line of its own starts, ascending, without
    // the first.
    std::vector<std::size_t> line_start_ticks;
    // The notes of the melody left out because they fall between ticks.
    std::size_t left_out_notes = 0;
};

// The melody on whole ticks, every time first multiplied by the stretch.
//
// The speaker sounds one note at a time: at each moment the highest key
// sounding, and where that changes, or the highest key is struck anew, a
// new note of the melody starts. Each tick then sounds what the melody
// sounds for the largest part of that tick, a rest counting like a key,
// a tie going to the one heard first in the tick. A note alone thus starts
// on the tick nearest its start and ends on the tick nearest its end, and
// the tune keeps the input's timeline to within a tick however short its
// notes; a fragment of another note shorter than half a tick (a chord
// struck a little early) takes no tick from the melody. A note of its own
// too short to round to any tick is left out and counted.
//
// Equal keys of different notes in a row would sound as one tone, so the
// first gives up its last tick to a rest where it has two. The tune starts
// with a one-tick rest: playback starts inside a tick, and the rest takes
// that short tick, not the first note.
//
// A tune longer than a day (longest_tune_seconds) once stretched raises a
// std::runtime_error.
TickTune to_ticks(const Melody& melody, double stretch);

}  // namespace importer
