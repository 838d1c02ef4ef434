#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "import/melody.h"
#include "machine/io_ports.h"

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
// new note of the melody starts. Each note of the melody sounds from the
// tick nearest its start to the tick nearest its end, so the tune keeps the
// input's timeline to within a tick however short its notes. A note of the
// melody shorter than half a tick that still rounds to a tick keeps it only
// if it sounds for more of that tick than anything else (a rest counting
// like a key, a tie going to the one heard first); otherwise the tick
// sounds what does, so a fragment of a chord struck a little early takes
// no tick from the melody. Of two notes of one key in such a tick, the one
// struck before its middle has it. A note too short for a tick that no
// tick sounds is left out and counted.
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
