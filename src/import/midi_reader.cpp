#include "import/midi_reader.h"

#include <smf.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "import/input_error.h"

namespace importer {

namespace {

constexpr std::string_view header_id = "MThd";
constexpr std::string_view track_id = "MTrk";
constexpr std::size_t chunk_header = 8;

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

void append_big_endian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Every event of a track, walked through before the library reads it: it
// takes a malformed track for granted and stops the whole program on one.
// The events come back as the library can read them: it stops the program
// on an escape event (F7) too, so each becomes a sequencer-specific meta
// event of the same bytes, which the melody passes over as it would the
// escape.
std::string readable_track_events(std::string_view bytes, std::size_t at, std::size_t end) {
    std::string events;
    int running_status = 0;
    while (at < end) {
        const std::size_t delta = at;
        variable_length(bytes, at, end);
        const std::size_t event = at;
        events.append(bytes.substr(delta, event - delta));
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
            const std::size_t data = (status & 0xE0) == 0xC0 ? 1 : 2;
            for (std::size_t k = 0; k < data; ++k) {
                if (at >= end) throw InputError::at_byte(event, "the event runs past the end of its track");
                if (static_cast<unsigned char>(bytes[at++]) & 0x80) {
                    throw InputError::at_byte(at - 1, "a status byte where a data byte should be");
                }
            }
        } else if (status == 0xF0 || status == 0xF7) {
            // System exclusive and meta events cancel the running status.
            running_status = 0;
            skip_data(at, variable_length(bytes, at, end), end, event);
        } else if (status == 0xFF) {
            running_status = 0;
            if (at >= end) throw InputError::at_byte(event, "the event runs past the end of its track");
            const int type = static_cast<unsigned char>(bytes[at++]);
            const std::uint32_t length = variable_length(bytes, at, end);
            skip_data(at, length, end, event);
            if (type == 0x2F) {
                if (at != end) throw InputError::at_byte(at, "the track goes on after its end-of-track event");
                events.append(bytes.substr(event, at - event));
                return events;
            }
        } else {
            throw InputError::at_byte(event, "a status byte that has no place in a MIDI file");
        }
        if (status == 0xF7) {
            events += "\xFF\x7F";  // sequencer-specific, with the escape's length and bytes
            events.append(bytes.substr(event + 1, at - event - 1));
        } else {
            events.append(bytes.substr(event, at - event));
        }
    }
    throw InputError::at_byte(end, "the track has no end-of-track event");
}

// The chunks are checked here, where their offsets are known: the library
// says only that a file is bad, not where. The file comes back as the
// library can read it.
std::string readable_chunks(std::string_view bytes) {
    if (!looks_like_midi(bytes)) throw InputError::at_byte(0, "not a Standard MIDI File: it does not start with MThd");
    if (bytes.size() < chunk_header + 6) throw InputError::at_byte(bytes.size(), "the MIDI header is cut short");
    const std::uint32_t header_length = big_endian(bytes, 4, 4);
    if (header_length != 6) {
        throw InputError::at_byte(4,
                                  "a MIDI header of " + std::to_string(header_length) + " bytes: only 6 can be read");
    }
    const std::uint32_t format = big_endian(bytes, 8, 2);
    if (format > 1)
        throw InputError::at_byte(8, "MIDI file type " + std::to_string(format) + ": only types 0 and 1 can be read");
    const std::uint32_t tracks = big_endian(bytes, 10, 2);
    if (tracks == 0) throw InputError::at_byte(10, "the MIDI file has no tracks");
    if (format == 0 && tracks != 1) throw InputError::at_byte(10, "a type 0 MIDI file has exactly one track");
    if (big_endian(bytes, 12, 2) & 0x8000) throw InputError::at_byte(12, "SMPTE time division is not supported");
    if (big_endian(bytes, 12, 2) == 0) throw InputError::at_byte(12, "the MIDI time division is zero");
    if (header_length > bytes.size() - chunk_header) throw InputError::at_byte(4, "the MIDI header is cut short");

    std::size_t at = chunk_header + header_length;
    std::string readable(bytes.substr(0, at));
    std::uint32_t found = 0;
    while (found < tracks) {
        if (at >= bytes.size()) {
            throw InputError::at_byte(
                at, "the file ends after " + std::to_string(found) + " of its " + std::to_string(tracks) + " tracks");
        }
        if (bytes.size() - at < chunk_header) throw InputError::at_byte(at, "a chunk header is cut short");
        const std::uint32_t length = big_endian(bytes, at + 4, 4);
        if (length > bytes.size() - at - chunk_header) {
            throw InputError::at_byte(at, "the chunk of " + std::to_string(length) + " bytes is cut short: " +
                                              std::to_string(bytes.size() - at - chunk_header) + " are left");
        }
        if (bytes.substr(at, 4) == track_id) {
            const std::string events = readable_track_events(bytes, at + chunk_header, at + chunk_header + length);
            readable.append(track_id);
            append_big_endian(readable, static_cast<std::uint32_t>(events.size()));
            readable.append(events);
            ++found;
        } else {
            readable.append(bytes.substr(at, chunk_header + length));
        }
        at += chunk_header + length;
    }
    readable.append(bytes.substr(at));
    return readable;
}

// The library reports through GLib's log; its words stay out of the
// terminal, the last of them kept for the message.
void keep_message(const gchar*, GLogLevelFlags, const gchar* message, gpointer last) {
    *static_cast<std::string*>(last) = message ? message : "";
}

class QuietLog {
public:
    explicit QuietLog(std::string& last) : previous_(g_log_set_default_handler(keep_message, &last)) {}
    ~QuietLog() { g_log_set_default_handler(previous_, nullptr); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    GLogFunc previous_;
};

struct SmfDelete {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

double pulses_to_seconds(const smf_t* smf, double pulses) {
    const smf_tempo_t* tempo = smf_get_tempo_by_pulses(smf, static_cast<int>(pulses));
    if (tempo == nullptr) return pulses * 0.5 / smf->ppqn;
    return tempo->time_seconds + (pulses - tempo->time_pulses) * tempo->microseconds_per_quarter_note / 1e6 / smf->ppqn;
}

// Bars as the time signatures lay them out, 4/4 where there is none.
std::vector<double> bar_starts(const smf_t* smf, double end_seconds) {
    constexpr std::size_t most_bars = 100000;
    std::vector<double> starts;
    const double last_pulse = smf_get_length_pulses(smf);
    double bar_pulse = 0.0;
    for (int number = 0; starts.size() < most_bars; ++number) {
        const smf_tempo_t* here = smf_get_tempo_by_number(smf, number);
        const smf_tempo_t* next = smf_get_tempo_by_number(smf, number + 1);
        const double until = next ? next->time_pulses : last_pulse;
        int numerator = here ? here->numerator : 4;
        int denominator = here ? here->denominator : 4;
        if (numerator <= 0 || denominator <= 0) numerator = denominator = 4;
        const double bar = smf->ppqn * 4.0 * numerator / denominator;
        if (here && here->time_pulses > bar_pulse) bar_pulse = here->time_pulses;
        for (; bar_pulse < until && starts.size() < most_bars; bar_pulse += bar) {
            const double seconds = pulses_to_seconds(smf, bar_pulse);
            if (seconds > end_seconds) return starts;
            starts.push_back(seconds);
        }
        if (!next) break;
    }
    return starts;
}

struct KeyEvent {
    double time_seconds;
    Key key;
    bool on;
    int voice;  // track and channel: a release ends only what its own voice struck
};

bool chosen(const MidiChoice& choice, int track, int channel) {
    if (!choice.tracks.empty() && !choice.tracks.contains(track)) return false;
    if (choice.channels.empty()) return channel != drum_channel;
    return choice.channels.contains(channel);
}

// The highest sounding key at each moment: a new note starts where it
// changes, or where it is struck again.
Melody highest_voice(const std::vector<KeyEvent>& events, double end_seconds) {
    Melody melody;
    std::map<std::pair<int, Key>, int> held;  // by voice and key: how often struck and not released
    std::multiset<Key> sounding;
    std::optional<Key> top;
    double top_start_seconds = 0.0;
    for (std::size_t at = 0; at < events.size();) {
        const double time_seconds = events[at].time_seconds;
        std::size_t group_end = at;
        while (group_end < events.size() && events[group_end].time_seconds == time_seconds) ++group_end;
        // Within one moment the releases go first, so that a note struck
        // anew as another ends does not count as still held.
        for (std::size_t k = at; k < group_end; ++k) {
            if (events[k].on) continue;
            auto found = held.find({events[k].voice, events[k].key});
            if (found == held.end()) continue;
            if (--found->second == 0) held.erase(found);
            sounding.erase(sounding.find(events[k].key));
        }
        std::set<Key> struck;
        for (std::size_t k = at; k < group_end; ++k) {
            if (!events[k].on) continue;
            ++held[{events[k].voice, events[k].key}];
            sounding.insert(events[k].key);
            struck.insert(events[k].key);
        }
        const std::optional<Key> now = sounding.empty() ? std::nullopt : std::optional<Key>(*sounding.rbegin());
        const bool struck_again = now && struck.contains(*now);
        if (now != top || struck_again) {
            if (top && time_seconds > top_start_seconds)
                melody.notes.push_back({*top, top_start_seconds, time_seconds});
            top = now;
            top_start_seconds = time_seconds;
        }
        at = group_end;
    }
    if (top && end_seconds > top_start_seconds) melody.notes.push_back({*top, top_start_seconds, end_seconds});
    melody.end_seconds = end_seconds;
    return melody;
}

using LoadedSmf = std::unique_ptr<smf_t, SmfDelete>;

// The file as the library holds it, its faults found first.
LoadedSmf loaded(std::string_view bytes) {
    const std::string readable = readable_chunks(bytes);
    std::string library_message;
    QuietLog quiet(library_message);
    LoadedSmf smf(smf_load_from_memory(readable.data(), static_cast<int>(readable.size())));
    if (!smf) {
        throw InputError::at_byte(
            chunk_header, "the MIDI data cannot be read" + (library_message.empty() ? "" : ": " + library_message));
    }
    return smf;
}

}  // namespace

bool looks_like_midi(std::string_view bytes) { return bytes.substr(0, 4) == header_id; }

Melody read_midi(std::string_view bytes, const MidiChoice& choice) {
    const LoadedSmf smf = loaded(bytes);
    std::string library_message;
    QuietLog quiet(library_message);
    std::vector<KeyEvent> events;
    for (smf_event_t* event; (event = smf_get_next_event(smf.get())) != nullptr;) {
        if (smf_event_is_metadata(event) || event->midi_buffer_length < 3) continue;
        const int status = event->midi_buffer[0];
        const int kind = status & 0xF0;
        if (kind != 0x80 && kind != 0x90) continue;
        if (!chosen(choice, event->track_number, (status & 0x0F) + 1)) continue;
        const bool on = kind == 0x90 && event->midi_buffer[2] > 0;
        const int channel = (status & 0x0F) + 1;
        events.push_back({event->time_seconds, static_cast<Key>(event->midi_buffer[1] & 0x7F), on,
                          event->track_number * 16 + channel});
    }
    // Events come in time order across the tracks already; the sort keeps
    // that promise for the melody whatever the file holds.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.time_seconds < b.time_seconds; });
    const double end_seconds =
        std::max(smf_get_length_seconds(smf.get()), events.empty() ? 0.0 : events.back().time_seconds);
    Melody melody = highest_voice(events, end_seconds);
    melody.line_start_seconds = bar_starts(smf.get(), end_seconds);
    return melody;
}

std::vector<std::set<int>> midi_note_channels(std::string_view bytes) {
    const LoadedSmf smf = loaded(bytes);
    std::string library_message;
    QuietLog quiet(library_message);
    std::vector<std::set<int>> channels(static_cast<std::size_t>(std::max(smf->number_of_tracks, 0)));
    for (smf_event_t* event; (event = smf_get_next_event(smf.get())) != nullptr;) {
        if (smf_event_is_metadata(event) || event->midi_buffer_length < 3) continue;
        const int status = event->midi_buffer[0];
        const auto track = static_cast<std::size_t>(event->track_number);
        if ((status & 0xF0) == 0x90 && event->midi_buffer[2] > 0 && track >= 1 && track <= channels.size()) {
            channels[track - 1].insert((status & 0x0F) + 1);
        }
    }
    return channels;
}

}  // namespace importer
