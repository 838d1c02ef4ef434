/*
 * Hands samples to the sound output in pieces of at most one period, acting on signals before each
 * piece and after the last.
 */
#include "play/speaker_sink.h"

#include <algorithm>

namespace play {

void SpeakerSink::write(std::span<const std::int16_t> samples) {
    // At least 1, since a count of zero would never shorten samples and the loop would not end.
    auto period = static_cast<std::size_t>(std::max(output_->period_frames(), 1));
    while (!samples.empty()) {
        signals_.act();
        std::size_t count = std::min(samples.size(), period);
        output_->write(samples.first(count));
        samples = samples.subspan(count);
    }
    signals_.act();
}

}  // namespace play
