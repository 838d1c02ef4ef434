#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "play/output_target.h"
#include "play/sample_sink.h"

namespace play {

// A whole sound being written: what was written counts only once it is
// committed. Dropped before that, a file being replaced stays as it was.
class SoundOutput : public SampleSink {
public:
    virtual void commit() = 0;
};

// The sound of total_samples samples at that rate, opened for the target:
// standard output and a stream are written into at once, a file into a
// temporary file beside it (beside what a link points to, so the link
// stays) that replaces it on commit. interrupted is called whenever a
// signal has broken into a write or an open, to act on it. Failures throw
// std::runtime_error (OutputRefused where the status is not 1).
std::unique_ptr<SoundOutput> open_sound_output(const OutputTarget& target, int sample_rate, std::int64_t total_samples,
                                               std::function<void()> interrupted);

}  // namespace play
