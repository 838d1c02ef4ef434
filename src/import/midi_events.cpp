#include "import/midi_events.h"

#include <algorithm>
#include <array>
#include <limits>

#include "import/input_error.h"

namespace importer {

namespace {

constexpr std::string_view header_id = "MThd";
constexpr std::string_view track_id = "MTrk";
constexpr std::size_t chunk_header = 8;
constexpr std::size_t header_fields = 6;

// Times are counted in 32-bit signed pulses wherever MIDI files are read,
// and what reads the tempo map stops the program past that.
constexpr std::uint64_t most_pulses = std::numeric_limits<std::int32_t>::max();

constexpr int channels = 16;
constexpr int keys = 128;

std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < count; ++k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// A variable-length quantity of at most four bytes, as delta times and
// lengths are written.
std::uint32_t variable_length(std::string_view bytes, std::size_t& at, std::size_t end) {
    const std::size_t start = at;
    std::uint32_t value = 0;
    for (int count = 0; count < 4; ++count) {
        if (at >= end) throw InputError::at_byte(start, "the track ends inside a number");
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) return value;
    }
    throw InputError::at_byte(start, "a number of more than four bytes");
}

void skip_data(std::size_t& at, std::size_t count, std::size_t end, std::size_t event) {
    if (count > end - at) throw InputError::at_byte(event, "the event runs past the end of its track");
    at += count;
}

// The notes of one track. A release ends the stroke of its own channel and
// key; a key struck again while it sounds ends the first stroke there; what
// is still held at the end of the track ends there. At one moment the
// releases go first, so that a note struck anew as the last one of its key
// ends is not taken for that one's end.
class TrackNotes {
public:
    TrackNotes(MidiEvents& events, const std::array<bool, channels>& chosen,
               const std::function<void(const PulseNote&)>& take)
        : events_(events), chosen_(chosen), take_(take) {
        open_.fill(none);
    }

    void strike(std::uint32_t pulse, int channel, Key key) {
        if (pulse != pending_pulse_) flush();
        pending_pulse_ = pulse;
        pending_.push_back(slot(channel, key));
        if (channel == drum_channel && !chosen_[drum_channel - 1]) ++events_.drum_notes_left_out;
    }

    void release(std::uint32_t pulse, int channel, Key key) {
        if (pulse != pending_pulse_) flush();
        end(slot(channel, key), pulse);
    }

    void finish(std::uint32_t pulse) {
        flush();
        for (std::size_t at = 0; at < open_.size(); ++at) end(at, pulse);
    }

private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    static std::size_t slot(int channel, Key key) { return static_cast<std::size_t>((channel - 1) * keys + key); }

    void flush() {
        for (std::size_t at : pending_) {
            end(at, pending_pulse_);
            open_[at] = pending_pulse_;
        }
        pending_.clear();
    }

    void end(std::size_t at, std::uint32_t pulse) {
        const std::uint32_t start = open_[at];
        if (start == none) return;
        open_[at] = none;
        if (pulse <= start) return;
        events_.note_channels.back().insert(static_cast<int>(at / keys) + 1);
        if (chosen_[at / keys]) {
            take_({start, pulse, static_cast<Key>(at % keys), static_cast<int>(at / keys) + 1});
            ++events_.notes;
        }
    }

    MidiEvents& events_;
    const std::array<bool, channels>& chosen_;
    const std::function<void(const PulseNote&)>& take_;
    std::array<std::uint32_t, std::size_t{channels} * keys> open_{};
    std::vector<std::size_t> pending_;
    std::uint32_t pending_pulse_ = 0;
};

// The changes the tempo map is made of, as the map's reader takes them: a
// tempo of three bytes, not zero; a time signature's first four bytes, of
// a beat from a whole note to a 64th.
void keep_change(MidiEvents& events, std::uint32_t pulse, int type, std::string_view data, std::size_t event) {
    if (type == 0x51) {
        if (data.size() != 3 || big_endian(data, 0, 3) == 0) return;
    } else if (type == 0x58) {
        if (data.size() < 4 || data[0] == 0 || static_cast<unsigned char>(data[1]) > 6) return;
        data = data.substr(0, 4);
    } else {
        return;
    }
    if (events.changes.size() >= most_tempo_changes) {
        throw InputError::at_byte(event, "more than " + std::to_string(most_tempo_changes) +
                                             " tempo and time-signature changes, more than any tune has");
    }
    std::string bytes = {'\xFF', static_cast<char>(type), static_cast<char>(data.size())};
    bytes.append(data);
    events.changes.push_back({pulse, std::move(bytes)});
}

// One track's events from its first pulse on, its tempo changes kept when
// asked for; returns the pulse of its end-of-track event. A meta or system exclusive event leaves the running
// status as it was, as files in the wild expect.
std::uint32_t walk_track(std::string_view bytes, std::size_t at, std::size_t end, std::uint32_t first_pulse,
                         TrackNotes& notes, MidiEvents& events, bool keep_changes) {
    std::uint64_t pulse = first_pulse;
    int running_status = 0;
    while (at < end) {
        const std::size_t delta = at;
        pulse += variable_length(bytes, at, end);
        if (pulse > most_pulses) {
            throw InputError::at_byte(delta, "the delta times add up past " + std::to_string(most_pulses) + " pulses");
        }
        const auto now = static_cast<std::uint32_t>(pulse);
        const std::size_t event = at;
        if (at >= end) throw InputError::at_byte(event, "the track ends after a delta time");
        int status = static_cast<unsigned char>(bytes[at]);
        if (status & 0x80) {
            ++at;
        } else if (running_status == 0) {
            throw InputError::at_byte(event, "a data byte where an event should start");
        } else {
            status = running_status;
        }
        if (status < 0xF0) {
            running_status = status;
            const std::size_t count = (status & 0xE0) == 0xC0 ? 1 : 2;
            std::array<int, 2> data{};
            for (std::size_t k = 0; k < count; ++k) {
                if (at >= end) throw InputError::at_byte(event, "the event runs past the end of its track");
                data[k] = static_cast<unsigned char>(bytes[at++]);
                if (data[k] & 0x80) throw InputError::at_byte(at - 1, "a status byte where a data byte should be");
            }
            const int kind = status & 0xF0;
            const int channel = (status & 0x0F) + 1;
            if (kind == 0x90 && data[1] > 0) {
                notes.strike(now, channel, data[0]);
            } else if (kind == 0x80 || kind == 0x90) {
                notes.release(now, channel, data[0]);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            skip_data(at, variable_length(bytes, at, end), end, event);
        } else if (status == 0xFF) {
            if (at >= end) throw InputError::at_byte(event, "the event runs past the end of its track");
            const int type = static_cast<unsigned char>(bytes[at++]);
            const std::uint32_t length = variable_length(bytes, at, end);
            const std::size_t data = at;
            skip_data(at, length, end, event);
            if (type == 0x2F) {
                if (at != end) throw InputError::at_byte(at, "the track goes on after its end-of-track event");
                notes.finish(now);
                return now;
            }
            if (keep_changes) keep_change(events, now, type, bytes.substr(data, length), event);
        } else {
            throw InputError::at_byte(event, "a status byte that has no place in a MIDI file");
        }
    }
    throw InputError::at_byte(end, "the track has no end-of-track event");
}

}  // namespace

MidiEvents read_midi_events(std::string_view bytes, const std::function<bool(int track, int channel)>& chosen,
                            const std::function<void(const PulseNote&)>& take) {
    if (bytes.substr(0, 4) != header_id)
        throw InputError::at_byte(0, "not a Standard MIDI File: it does not start with MThd");
    if (bytes.size() < chunk_header + header_fields)
        throw InputError::at_byte(bytes.size(), "the MIDI header is cut short");
    // A longer header may carry fields of a later version of the format:
    // they are passed over.
    const std::uint32_t header_length = big_endian(bytes, 4, 4);
    if (header_length < header_fields) {
        throw InputError::at_byte(4, "a MIDI header of " + std::to_string(header_length) + " bytes: it has 6");
    }
    if (header_length > bytes.size() - chunk_header) throw InputError::at_byte(4, "the MIDI header is cut short");
    MidiEvents events;
    events.format = static_cast<int>(big_endian(bytes, 8, 2));
    if (events.format > 2) {
        throw InputError::at_byte(
            8, "MIDI file type " + std::to_string(events.format) + ": only types 0, 1 and 2 can be read");
    }
    events.tracks = static_cast<int>(big_endian(bytes, 10, 2));
    if (events.tracks == 0) throw InputError::at_byte(10, "the MIDI file has no tracks");
    if (events.format == 0 && events.tracks != 1)
        throw InputError::at_byte(10, "a type 0 MIDI file has exactly one track");
    const std::uint32_t division = big_endian(bytes, 12, 2);
    if (division & 0x8000) throw InputError::at_byte(12, "SMPTE time division is not supported");
    if (division == 0) throw InputError::at_byte(12, "the MIDI time division is zero");
    events.pulses_per_quarter = static_cast<int>(division);

    // Chunks of other types than MTrk may stand anywhere; they are passed
    // over and do not count as tracks.
    std::size_t at = chunk_header + header_length;
    std::uint32_t pattern_start = 0;  // where the next track starts in a type 2 file
    for (int found = 0; found < events.tracks;) {
        if (at >= bytes.size()) {
            throw InputError::at_byte(at, "the file ends after " + std::to_string(found) + " of its " +
                                              std::to_string(events.tracks) + " tracks");
        }
        if (bytes.size() - at < chunk_header) throw InputError::at_byte(at, "a chunk header is cut short");
        const std::uint32_t length = big_endian(bytes, at + 4, 4);
        if (length > bytes.size() - at - chunk_header) {
            throw InputError::at_byte(at, "the chunk of " + std::to_string(length) + " bytes is cut short: " +
                                              std::to_string(bytes.size() - at - chunk_header) + " are left");
        }
        if (bytes.substr(at, 4) == track_id) {
            ++found;
            std::array<bool, channels> chosen_channels{};
            for (int channel = 1; channel <= channels; ++channel)
                chosen_channels[static_cast<std::size_t>(channel - 1)] = chosen(found, channel);
            const bool pattern_chosen = std::ranges::any_of(chosen_channels, [](bool c) { return c; });
            // A pattern not chosen is read for its faults alone.
            const bool pattern = events.format == 2;
            events.note_channels.emplace_back();
            TrackNotes notes(events, chosen_channels, take);
            const std::uint32_t end =
                walk_track(bytes, at + chunk_header, at + chunk_header + length, pattern ? pattern_start : 0, notes,
                           events, !pattern || pattern_chosen);
            if (!pattern || pattern_chosen) {
                if (pattern) pattern_start = end;
                events.end_pulse = std::max(events.end_pulse, end);
            }
        }
        at += chunk_header + length;
    }
    std::ranges::stable_sort(events.changes, {}, &MidiEvents::Change::pulse);
    return events;
}

}  // namespace importer
