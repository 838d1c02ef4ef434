#pragma once

#include <cstdint>

#include "machine/speaker/speaker_hardware.h"

namespace machine {

// Who hears a speaker on virtual time. Times are timer clocks from the
// start of the run; they never go back.
class SpeakerListener {
public:
    virtual ~SpeakerListener() = default;

    // The speaker became signal at that moment.
    virtual void speaker_changed(std::uint64_t at_clocks, SpeakerSignal signal) = 0;
    // Time has reached that moment: everything before it is known.
    virtual void time_reached(std::uint64_t now_clocks) = 0;
};

}  // namespace machine
