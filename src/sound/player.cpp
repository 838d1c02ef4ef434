#include "sound/player.h"

#include "music/music_file.h"

namespace sound {

// Closes the channel and reports the end at once; the player proper comes
// with its own work.
PlayOutcome play_music_file(PlayerContext context) {
    context.files.close_channel(music::music_channel);
    context.speaker.speaker_off();
    return PlayOutcome::Stopped;
}

}  // namespace sound
