#pragma once

#include <cstdint>
#include <string>

#include "import/melody.h"
#include "sound/note_table.h"

namespace importer {

// A pitch as a music file holds it: the variable's name as the status
// names the note ("La3", "Fa3s" for a sharp) and the divisor the status
// recognises.
struct NamedPitch {
    std::string name;
    std::int32_t divisor = 0;
};

NamedPitch named_pitch(const sound::NoteTable& notes, Key key);

// The equal-tempered frequency of a key, A at 440 Hz.
double key_frequency(Key key);

// Whether the speaker gives the divisor as a tone the status shows: not a
// pause, not below the lowest audible divisor, within 16 bits.
bool speaker_gives(std::int32_t divisor);

// The key moved by whole octaves until the speaker gives it.
Key into_speaker_range(const sound::NoteTable& notes, Key key);

}  // namespace importer
