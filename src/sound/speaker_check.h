#pragma once

#include "services/console.h"
#include "sound/speaker_ports.h"

namespace sound {

// The start-up check: a short beep, a line saying whether the speaker
// answered, and a wait for a key.
void run_speaker_check(SpeakerPorts& ports, services::Console& console);

}  // namespace sound
