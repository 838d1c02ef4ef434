#include "import/pitch.h"

#include <array>
#include <cmath>
#include <limits>

#include "machine/io_ports.h"
#include "machine/speaker/speaker_synth.h"
#include "music/variable_table.h"
#include "sound/note_divisor.h"

namespace importer {

namespace {

// A degree of the octave: a natural note and its row in the note table,
// or a sharp (row 0), named after the natural below it.
struct Degree {
    const char* name;
    int row;

    bool sharp() const { return row == 0; }
};

constexpr std::array<Degree, 12> degrees = {{
    {"Do", 1},
    {"Do", 0},
    {"Re", 2},
    {"Re", 0},
    {"Mi", 3},
    {"Fa", 4},
    {"Fa", 0},
    {"Sol", 5},
    {"Sol", 0},
    {"La", 6},
    {"La", 0},
    {"Si", 7},
}};

// Above 20 kHz nothing is heard: pctune's sound is band-limited there, and
// a smaller divisor plays as silence (below 37 the status shows no
// frequency either).
constexpr auto least_sounding_divisor = static_cast<std::int32_t>(machine::SpeakerSynth::least_divisor);
// The divisor is a music file's variable: the most it can hold.
constexpr std::int32_t highest_divisor = std::numeric_limits<decltype(music::Variable::value)>::max();

// Rounds down for negative keys too, where plain division would round toward zero: -1 by 12 gives
// -1, so key -1 is degree 11, a Si, and the index below stays within 0 to 11.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

double key_frequency(Key key) { return 440.0 * std::exp2((key - 69) / 12.0); }

NamedPitch named_pitch(const sound::NoteTable& notes, Key key) {
    // Octave 3 starts at key 72.
    const int octave = floor_div(key, 12) - 3;
    const Degree& degree = degrees[static_cast<std::size_t>(key - 12 * floor_div(key, 12))];
    NamedPitch pitch;
    pitch.name = degree.name + std::to_string(octave) + (degree.sharp() ? "s" : "");
    if (!degree.sharp() && octave >= sound::lowest_octave && octave <= sound::highest_octave) {
        pitch.divisor = sound::note_divisor(notes, degree.row, octave);
    } else {
        const double divisor = std::round(machine::timer_clock_hz / key_frequency(key));
        pitch.divisor = divisor > 1e9 ? 1000000000 : static_cast<std::int32_t>(divisor);
    }
    return pitch;
}

bool speaker_gives(std::int32_t divisor) { return divisor >= least_sounding_divisor && divisor <= highest_divisor; }

Key into_speaker_range(const sound::NoteTable& notes, Key key) {
    while (named_pitch(notes, key).divisor > highest_divisor) key += 12;
    while (named_pitch(notes, key).divisor < least_sounding_divisor) key -= 12;
    return key;
}

}  // namespace importer
