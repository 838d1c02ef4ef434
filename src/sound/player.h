#pragma once

#include <cstdint>

#include "sound/program_state.h"

namespace sound {

enum class PlayOutcome {
    Stopped,     // the end of the file or a key: back to the directory prompt
    BadCommand,  // "Ошибка в команде." was printed: the program ends
};

// Plays the music section of the music channel from where loading left it,
// a token a BIOS tick, the status redrawn while each one sounds, until the
// end of the file or a key; then closes the channel, silences the speaker
// and says playback is over. A malformed line or token is BadCommand, its
// message printed and the speaker left as it was, for the dialogue to end
// the program. Failures (an empty token, a number out of range, a failing
// read) are raised for the dialogue to route.
PlayOutcome play_music_file(ProgramState& player);

}  // namespace sound
