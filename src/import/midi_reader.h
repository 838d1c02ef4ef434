#pragma once

#include <set>
#include <string_view>

#include "import/melody.h"

namespace importer {

// The tracks (from 1) and channels (1 to 16) the melody is taken from.
// No tracks: all of them; no channels: all but 10, the drums.
struct MidiChoice {
    std::set<int> tracks;
    std::set<int> channels;
};

// The notes of a Standard MIDI File in the chosen tracks and channels, in
// the order they start, chords and voices as they are, tempo changes
// honoured; a music line for each bar. The tracks of a type 2 file follow
// one another, with a warning. A fault raises an InputError at its byte
// offset; a choice that cannot be what was meant is refused with
// std::runtime_error (see check_midi_choice); a file whose only notes are
// the drums, left out, says so.
Melody read_midi(std::string_view bytes, const MidiChoice& choice);

// Whether the bytes start as a Standard MIDI File does.
bool looks_like_midi(std::string_view bytes);

}  // namespace importer
