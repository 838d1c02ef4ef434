#include "import/midi_reader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "import/midi_choice_check.h"
#include "import/midi_events.h"
#include "import/midi_tempo_map.h"

namespace importer {

namespace {

bool chosen(const MidiChoice& choice, int track, int channel) {
    if (!choice.tracks.empty() && !choice.tracks.contains(track)) return false;
    if (choice.channels.empty()) return channel != drum_channel;
    return choice.channels.contains(channel);
}

}  // namespace

bool looks_like_midi(std::string_view bytes) { return bytes.substr(0, 4) == "MThd"; }

Melody read_midi(std::string_view bytes, const MidiChoice& choice) {
    const auto take = [&choice](int track, int channel) { return chosen(choice, track, channel); };
    // Twice through the file: once for the tempo map and the count of the
    // notes, once for the notes themselves, each kept once, in seconds.
    const MidiEvents events = read_midi_events(bytes, take, [](const PulseNote&) {});
    check_midi_choice(events.note_channels, choice);
    if (events.notes == 0 && events.drum_notes_left_out > 0) {
        throw std::runtime_error(
            "there is no note in it but on channel 10, the drums, which is left out unless "
            "chosen: --channel 10 takes it");
    }
    const MidiTempoMap tempo_map(events);
    Melody melody;
    melody.notes.reserve(events.notes);
    read_midi_events(bytes, take, [&](const PulseNote& note) {
        melody.notes.push_back({note.key, tempo_map.seconds(note.start_pulse), tempo_map.seconds(note.end_pulse)});
    });
    // Each note was handed on as it ended; of notes struck at once, the
    // lower first.
    std::ranges::sort(melody.notes, [](const Note& a, const Note& b) {
        return a.start_seconds != b.start_seconds ? a.start_seconds < b.start_seconds
               : a.key != b.key                   ? a.key < b.key
                                                  : a.end_seconds < b.end_seconds;
    });
    if (events.format == 2 && events.tracks > 1) {
        melody.warnings.push_back("MIDI file type 2: its " + std::to_string(events.tracks) +
                                  " tracks, independent patterns, are played one after another");
    }
    melody.end_seconds = tempo_map.seconds(events.end_pulse);
    melody.line_start_seconds = tempo_map.bar_starts(events.end_pulse);
    return melody;
}

}  // namespace importer
