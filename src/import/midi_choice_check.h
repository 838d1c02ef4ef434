#pragma once

#include <set>
#include <vector>

#include "import/midi_reader.h"

namespace importer {

// Refuses, with std::runtime_error, a choice of tracks and channels that
// cannot be what was meant, saying what the file holds instead: a track
// the file lacks ("no track 9: the file has tracks 1 to 4"), a channel
// without a note in the tracks chosen ("no notes on channel 5 (channels
// with notes: 1, 2, 10)"), tracks without a note on the channels chosen.
// note_channels holds, for each track, the channels it sounds a note on.
void check_midi_choice(const std::vector<std::set<int>>& note_channels, const MidiChoice& choice);

}  // namespace importer
