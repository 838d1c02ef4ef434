#pragma once

#include <cstdint>

#include "services/console.h"
#include "sound/note_table.h"
#include "sound/speaker_ports.h"

namespace sound {

// Draws the three status rows for the divisor now sounding, from column 1
// of the cursor's row: a pause, no audible sound, or the frequency, and the
// note and its octave when the divisor is one of the reference notes. The
// cursor ends at column 1 of the first row, so the next draw overwrites the
// same rows.
void draw_status(services::Console& console, SpeakerPorts& ports, const NoteTable& notes, std::int16_t current_divisor);

}  // namespace sound
