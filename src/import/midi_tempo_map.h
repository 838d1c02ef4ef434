#pragma once

#include <cstdint>
#include <vector>

#include "import/midi_events.h"

namespace importer {

// Where a MIDI file's pulses fall in time, from its tempo changes, and
// where its bars start, from its time signatures: 120 quarter notes a
// minute and 4/4 until the file says otherwise.
class MidiTempoMap {
public:
    // Reads the changes with libsmf.
    explicit MidiTempoMap(const MidiEvents& events);

    double seconds(std::uint32_t pulse) const;

    // The start of every bar up to the end, at most a hundred thousand.
    std::vector<double> bar_starts(std::uint32_t end_pulse) const;

private:
    struct Span {
        std::uint32_t pulse;
        double seconds;
        double seconds_per_pulse;
        int numerator;
        int denominator;
    };
    std::vector<Span> spans_;  // by pulse, the first at 0
    int pulses_per_quarter_;
};

}  // namespace importer
