#include "sound/note_divisor.h"

#include <cmath>

#include "machine/io_ports.h"
#include "services/failure.h"
#include "services/rounding.h"

namespace sound {

std::int32_t note_divisor(const NoteTable& notes, int row, int octave) {
    // Scaling by a power of two is exact, so the octaves keep the table's
    // single-precision frequencies.
    double frequency = std::ldexp(static_cast<double>(notes.row(row).frequency), octave - table_octave);
    std::int32_t hertz = services::round_to_int32(frequency);
    if (hertz == 0) services::raise_failure(services::FailureNumber::DivisionByZero);
    return machine::timer_clock_hz / hertz;
}

}  // namespace sound
