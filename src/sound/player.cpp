#include "sound/player.h"

namespace sound {

// Closes the channel and reports the end at once; the player proper comes
// with its own work.
PlayOutcome play_music_file(PlayerContext context) {
    context.files.close_channel(1);
    context.speaker.speaker_off();
    return PlayOutcome::Stopped;
}

}  // namespace sound
