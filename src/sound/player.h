#pragma once

#include <cstdint>

#include "music/token_list.h"
#include "music/variable_table.h"
#include "services/console.h"
#include "services/text_file_input.h"
#include "sound/note_table.h"
#include "sound/speaker_ports.h"

namespace sound {

enum class PlayOutcome {
    Stopped,     // the end of the file or a key: back to the directory prompt
    BadCommand,  // "Ошибка в команде." was printed: the program ends
};

// What the player works on, all owned by the dialogue for the whole run.
struct PlayerContext {
    services::Console& console;
    services::TextFileInput& files;
    SpeakerPorts& speaker;
    const NoteTable& notes;
    const music::VariableTable& variables;
    music::TokenList& tokens;
    std::int16_t& current_divisor;
};

// Plays the music section of the music channel from where loading left it,
// a token a BIOS tick, the status redrawn while each one sounds, until the
// end of the file or a key; then closes the channel, silences the speaker
// and says playback is over. A malformed line or token is BadCommand, its
// message printed and the speaker left as it was, for the dialogue to end
// the program. Failures (an empty token, a number out of range, a failing
// read) are raised for the dialogue to route.
PlayOutcome play_music_file(PlayerContext player);

}  // namespace sound
