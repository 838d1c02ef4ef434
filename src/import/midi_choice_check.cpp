/*
 * Checks a choice of tracks and channels against the channels each track sounds notes on, and
 * throws a message telling what could be chosen instead. Track numbers are checked first, then two
 * sets are gathered, each narrowed by the other half of the choice, and the channels and tracks
 * chosen are looked up in them.
 */
#include "import/midi_choice_check.h"

#include <stdexcept>
#include <string>

namespace importer {

namespace {

// The set keeps its numbers ascending and without repeats, so the list reads "1, 2, 10" whatever
// order they were given in.
std::string listed(const std::set<int>& numbers) {
    std::string text;
    for (int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
    return text;
}

std::string named(const char* what, const std::set<int>& numbers) {
    return std::string(what) + (numbers.size() == 1 ? " " : "s ") + listed(numbers);
}

}  // namespace

void check_midi_choice(const std::vector<std::set<int>>& channels_of_track, const MidiChoice& choice) {
    if (choice.tracks.empty() && choice.channels.empty()) return;
    const int tracks = static_cast<int>(channels_of_track.size());
    for (int track : choice.tracks) {
        if (track > tracks) {
            throw std::runtime_error("no track " + std::to_string(track) + ": the file has " +
                                     (tracks == 1 ? "track 1 only" : "tracks 1 to " + std::to_string(tracks)));
        }
    }
    // An empty set of tracks or channels stands for all of them.
    const auto track_chosen = [&](int track) { return choice.tracks.empty() || choice.tracks.contains(track); };
    const auto channel_chosen = [&](int channel) {
        return choice.channels.empty() || choice.channels.contains(channel);
    };

    std::set<int> channels_with_notes;
    std::set<int> tracks_with_notes;
    for (int track = 1; track <= tracks; ++track) {
        for (int channel : channels_of_track[static_cast<std::size_t>(track - 1)]) {
            // Crosswise on purpose: channels are gathered from the chosen tracks, tracks by the
            // chosen channels. If track 1 has channels 1 and 2, track 2 has channel 10, and the
            // choice is track 2 with channel 1, the sets are {10} and {1}, and the message is "no
            // notes on channel 1 in track 2 (channels with notes there: 10)".
            if (track_chosen(track)) channels_with_notes.insert(channel);
            if (channel_chosen(channel)) tracks_with_notes.insert(track);
        }
    }
    const std::string in_tracks = choice.tracks.empty() ? "" : " in " + named("track", choice.tracks);
    // Stricter than for tracks: each chosen channel needs a note, and the lowest one without any
    // is named.
    for (int channel : choice.channels) {
        if (channels_with_notes.contains(channel)) continue;
        throw std::runtime_error("no notes on channel " + std::to_string(channel) + in_tracks +
                                 (channels_with_notes.empty()
                                      ? " (no channel has notes" + std::string(in_tracks.empty() ? "" : " there") + ")"
                                      : " (channels with notes" + std::string(in_tracks.empty() ? "" : " there") +
                                            ": " + listed(channels_with_notes) + ")"));
    }
    // A track of tempo changes alone, or of other channels' notes, may
    // well be chosen among others; the choice is refused only when it
    // leaves no note at all.
    if (choice.tracks.empty()) return;
    for (int track : choice.tracks) {
        if (tracks_with_notes.contains(track)) return;
    }
    const std::string on_channels = choice.channels.empty() ? "" : " on " + named("channel", choice.channels);
    throw std::runtime_error("no notes" + in_tracks + on_channels +
                             (tracks_with_notes.empty()
                                  ? " (no track has notes" + std::string(on_channels.empty() ? "" : " there") + ")"
                                  : " (tracks with notes" + std::string(on_channels.empty() ? "" : " there") + ": " +
                                        listed(tracks_with_notes) + ")"));
}

}  // namespace importer
