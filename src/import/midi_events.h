#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/melody.h"

namespace importer {

inline constexpr int drum_channel = 10;

// A note of a MIDI file in pulses from the start of the tune.
struct PulseNote {
    std::uint32_t start_pulse = 0;
    std::uint32_t end_pulse = 0;
    Key key = 0;
    int channel = 0;  // 1 to 16
};

// What a walk through a Standard MIDI File's chunks keeps of it besides
// the notes: the tempo and time-signature changes of the whole file, by the
// pulse each falls on.
struct MidiEvents {
    int format = 0;
    int pulses_per_quarter = 0;
    int tracks = 0;
    struct Change {
        std::uint32_t pulse;
        std::string bytes;  // the meta event, FF 51 or FF 58, as the file has it
    };
    std::vector<Change> changes;  // in time order
    std::uint32_t end_pulse = 0;  // the end of the longest track
    std::size_t notes = 0;        // how many were handed on
    std::size_t drum_notes_left_out = 0;
    // For each track, track 1 first: the channels (1 to 16) it sounds a
    // note on, chosen or not, so that a choice can be checked against them.
    std::vector<std::set<int>> note_channels;
};

// The most tempo and time-signature changes a file may hold: far more than
// any real tune has, and little enough that what reads them stays small.
inline constexpr std::size_t most_tempo_changes = 100000;

// Walks the whole file, every chunk and every event, and hands each note
// of the tracks (from 1) and channels (1 to 16) that chosen(track,
// channel) takes to take(), as it ends, track after track; it counts those
// it leaves out on channel 10, the drums.
// The tracks of a type 2 file, independent patterns, follow one another,
// those not chosen taking no time. A fault raises an InputError at its
// byte offset.
MidiEvents read_midi_events(std::string_view bytes, const std::function<bool(int track, int channel)>& chosen,
                            const std::function<void(const PulseNote&)>& take);

}  // namespace importer
