#pragma once

#include "play/play_options.h"

namespace play {

// Does what the options ask: checks the file, writes its sound, or plays
// it. The exit status: 0 done, 1 a file that cannot be played or written,
// 128 + the number of a signal that ended it.
int run_play_command(const PlayOptions& options);

}  // namespace play
