#include "import/midi_tempo_map.h"

#include <smf.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace importer {

namespace {

constexpr double default_seconds_per_quarter = 0.5;

void append_big_endian(std::string& out, std::uint32_t value, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

void append_variable_length(std::string& out, std::uint32_t value) {
    char reversed[5];
    int count = 0;
    reversed[count++] = static_cast<char>(value & 0x7F);
    while (value >>= 7) reversed[count++] = static_cast<char>(0x80 | (value & 0x7F));
    while (count > 0) out += reversed[--count];
}

// The changes as a type 0 file of one track, which is all libsmf needs to
// lay out the tempo map: the notes, however many, stay out of it.
std::string conductor_file(const MidiEvents& events) {
    std::string track;
    std::uint32_t pulse = 0;
    for (const MidiEvents::Change& change : events.changes) {
        append_variable_length(track, change.pulse - pulse);
        track += change.bytes;
        pulse = change.pulse;
    }
    append_variable_length(track, events.end_pulse - pulse);
    track += std::string("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    append_big_endian(file, 6, 4);
    append_big_endian(file, 0, 2);
    append_big_endian(file, 1, 2);
    append_big_endian(file, static_cast<std::uint32_t>(events.pulses_per_quarter), 2);
    file += "MTrk";
    append_big_endian(file, static_cast<std::uint32_t>(track.size()), 4);
    return file + track;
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

// The library deletes a track's events one at a time, each time searching
// the track's array for it from the front: quadratic in the events. They
// are freed here at once, as the library allocates them, and the library
// is left the empty tracks.
struct SmfDelete {
    void operator()(smf_t* smf) const {
        for (int number = 1; number <= smf->number_of_tracks; ++number) {
            smf_track_t* track = smf_get_track_by_number(smf, number);
            for (guint at = 0; at < track->events_array->len; ++at) {
                auto* event = static_cast<smf_event_t*>(g_ptr_array_index(track->events_array, at));
                std::free(event->midi_buffer);
                std::free(event);
            }
            g_ptr_array_set_size(track->events_array, 0);
            track->number_of_events = 0;
        }
        smf_delete(smf);
    }
};

// GLib ends the program when it cannot allocate, so the memory the library
// will want is asked for first: a shortage is then a std::bad_alloc here,
// said in a line. The allocation goes through a pointer the compiler
// cannot see through, lest it leave the request out.
void make_sure_of_memory(std::size_t changes) {
    constexpr std::size_t per_change = 512;  // an event, its bytes, a tempo entry and their arrays, amply
    constexpr std::size_t base = 1 << 20;
    static void* (*volatile allocate)(std::size_t) = std::malloc;
    void* probe = allocate(base + changes * per_change);
    if (probe == nullptr) throw std::bad_alloc();
    std::free(probe);
}

}  // namespace

MidiTempoMap::MidiTempoMap(const MidiEvents& events) : pulses_per_quarter_(events.pulses_per_quarter) {
    const std::string file = conductor_file(events);
    make_sure_of_memory(events.changes.size());
    std::string library_message;
    QuietLog quiet(library_message);
    std::unique_ptr<smf_t, SmfDelete> smf(smf_load_from_memory(file.data(), static_cast<int>(file.size())));
    if (!smf) {
        throw std::runtime_error("the tempo map cannot be read" +
                                 (library_message.empty() ? "" : ": " + library_message));
    }
    smf_rewind(smf.get());
    for (int number = 0;; ++number) {
        const smf_tempo_t* tempo = smf_get_tempo_by_number(smf.get(), number);
        if (tempo == nullptr) break;
        const bool signature = tempo->numerator > 0 && tempo->denominator > 0;
        spans_.push_back({static_cast<std::uint32_t>(std::max(tempo->time_pulses, 0)), tempo->time_seconds,
                          tempo->microseconds_per_quarter_note / 1e6 / pulses_per_quarter_,
                          signature ? tempo->numerator : 4, signature ? tempo->denominator : 4});
    }
    if (spans_.empty() || spans_.front().pulse != 0) {
        spans_.insert(spans_.begin(), {0, 0.0, default_seconds_per_quarter / pulses_per_quarter_, 4, 4});
    }
}

double MidiTempoMap::seconds(std::uint32_t pulse) const {
    const auto after = std::ranges::upper_bound(spans_, pulse, {}, &Span::pulse);
    const Span& span = *(after - 1);
    return span.seconds + (pulse - span.pulse) * span.seconds_per_pulse;
}

std::vector<double> MidiTempoMap::bar_starts(std::uint32_t end_pulse) const {
    constexpr std::size_t most_bars = 100000;
    std::vector<double> starts;
    double bar_pulse = 0.0;
    for (std::size_t at = 0; at < spans_.size() && starts.size() < most_bars; ++at) {
        const Span& span = spans_[at];
        const double until = at + 1 < spans_.size() ? spans_[at + 1].pulse : end_pulse;
        const double bar = pulses_per_quarter_ * 4.0 * span.numerator / span.denominator;
        // A time signature starts a bar, wherever the last one was.
        if (span.pulse > bar_pulse) bar_pulse = span.pulse;
        for (; bar_pulse < until && starts.size() < most_bars; bar_pulse += bar) {
            starts.push_back(seconds(static_cast<std::uint32_t>(bar_pulse)));
        }
    }
    return starts;
}

}  // namespace importer
