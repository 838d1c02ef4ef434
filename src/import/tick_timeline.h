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
};

// The melody on whole ticks, every time first multiplied by the stretch.
// Each note's start and end are rounded to the nearest tick; a note never
// starts before the one ahead ends and lasts at least a tick. Equal keys in
// a row would sound as one tone, so the first gives up its last tick to a
// rest where it has two. The tune starts with a one-tick rest: playback
// starts inside a tick, and the rest takes that short tick, not the first
// note.
TickTune to_ticks(const Melody& melody, double stretch);

}  // namespace importer
