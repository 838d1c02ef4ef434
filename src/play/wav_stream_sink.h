#pragma once

#include <cstdint>
#include <functional>

#include "play/sample_sink.h"

namespace play {

// WAV, 16-bit mono, onto a descriptor that need not seek (a pipe): the
// header is written first with the length known beforehand, which
// libsndfile cannot do. Write failures throw std::runtime_error.
class WavStreamSink : public SampleSink {
public:
    // interrupted is called when a signal breaks into a write, so that
    // it can be acted on while a reader holds the pipe up.
    WavStreamSink(int fd, int sample_rate, std::int64_t total_samples, std::function<void()> interrupted);

    void write(std::span<const std::int16_t> samples) override;
    // Makes up the length promised, should fewer samples have come.
    void finish();

private:
    void put(const std::uint8_t* bytes, std::size_t count);

    int fd_;
    std::int64_t left_samples_;
    std::function<void()> interrupted_;
};

}  // namespace play
