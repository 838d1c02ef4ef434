#pragma once

#include <cstdint>
#include <optional>

#include "sound/note_table.h"

namespace sound {

// Below this divisor the status says there is no sound: the tone is far
// beyond hearing, though the speaker is on.
inline constexpr std::int16_t no_sound_below_divisor = 37;

struct StatusNote {
    int row;
    int octave;
};

// What the status says of the divisor now set: a pause, no sound, or a
// frequency and, when the divisor is a reference note's, that note.
struct SoundStatus {
    enum class Kind { Pause, NoSound, Tone };

    Kind kind = Kind::Pause;
    std::int32_t hertz = 0;  // a tone's frequency in whole hertz
    std::optional<StatusNote> note;
};

// The first reference note, by rows and within a row by octaves, is the one
// named when several share the divisor.
SoundStatus sound_status(const NoteTable& notes, std::int16_t divisor, bool speaker_on);

}  // namespace sound
