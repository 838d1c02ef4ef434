#pragma once

#include <cstdint>

#include "sound/note_table.h"

namespace sound {

// The lowest and highest octave of the reference notes; the table holds
// octave 3.
inline constexpr int lowest_octave = 0;
inline constexpr int highest_octave = 7;
inline constexpr int table_octave = 3;

// The timer divisor of the reference note of a row (1 to 7) and an octave
// (0 to 7): 1193180 over the note's frequency, rounded to whole hertz first.
std::int32_t note_divisor(const NoteTable& notes, int row, int octave);

}  // namespace sound
