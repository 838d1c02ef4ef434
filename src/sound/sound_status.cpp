/*
 * Turns the divisor now set into what the status rows show: a pause, no sound, or a rounded
 * frequency with the reference note of exactly that divisor.
 */
#include "sound/sound_status.h"

#include "machine/io_ports.h"
#include "services/checked_arithmetic.h"
#include "services/rounding.h"
#include "sound/note_divisor.h"

namespace sound {

namespace {

std::optional<StatusNote> find_note(const NoteTable& notes, std::int16_t divisor) {
    for (int row = 1; row <= NoteTable::row_count; ++row) {
        for (int octave = lowest_octave; octave <= highest_octave; ++octave) {
            if (note_divisor(notes, row, octave) == divisor) return StatusNote{row, octave};
        }
    }
    return std::nullopt;
}

}  // namespace

SoundStatus sound_status(const NoteTable& notes, std::int16_t divisor, bool speaker_on) {
    // Tested before the speaker, so 0 and 1 read as a pause even when it is off, and the division
    // below never meets a zero.
    if (divisor == 0 || divisor == 1) return {SoundStatus::Kind::Pause};
    if (!speaker_on || divisor < no_sound_below_divisor) return {SoundStatus::Kind::NoSound};
    std::int32_t hertz = services::round_to_int32(services::checked_divide(machine::timer_clock_hz, divisor));
    return {SoundStatus::Kind::Tone, hertz, find_note(notes, divisor)};
}

}  // namespace sound
