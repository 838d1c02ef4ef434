#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "import/melody.h"

namespace importer {

// The tracks (from 1) and channels (1 to 16) the melody is taken from.
// No tracks: all of them; no channels: all but 10, the drums.
struct MidiChoice {
    std::set<int> tracks;
    std::set<int> channels;
};

inline constexpr int drum_channel = 10;

// A Standard MIDI File of type 0 or 1 as one melody: at each moment the
// highest note sounding in the chosen tracks and channels, tempo changes
// honoured; a music line for each bar. A fault raises an InputError at its
// byte offset.
Melody read_midi(std::string_view bytes, const MidiChoice& choice);

// The channels (1 to 16) on which each track of a Standard MIDI File
// strikes a note: a set for each track, track 1 first. A fault raises an
// InputError as read_midi does.
std::vector<std::set<int>> midi_note_channels(std::string_view bytes);

// Whether the bytes start as a Standard MIDI File does.
bool looks_like_midi(std::string_view bytes);

}  // namespace importer
