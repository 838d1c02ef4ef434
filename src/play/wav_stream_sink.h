#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "play/sound_output.h"

namespace play {

// WAV, 16-bit mono, onto a descriptor that need not seek (a pipe, a FIFO,
// a device), in large blocks: the header is written first with the
// length known beforehand, which libsndfile cannot do. Write failures
// throw std::runtime_error naming the output.
class WavStreamSink : public SoundOutput {
public:
    // name: the output, for messages. owned: the descriptor is closed with
    // the sink. interrupted is called when a signal breaks into a write,
    // so that it can be acted on while a reader holds the pipe up.
    WavStreamSink(std::string name, int fd, bool owned, int sample_rate, std::int64_t total_samples,
                  std::function<void()> interrupted);
    ~WavStreamSink() override;
    WavStreamSink(const WavStreamSink&) = delete;
    WavStreamSink& operator=(const WavStreamSink&) = delete;

    void write(std::span<const std::int16_t> samples) override;
    // Makes up the length promised, should fewer samples have come, and
    // writes out the rest.
    void commit() override;

private:
    void flush();

    std::string name_;
    int fd_;
    bool owned_;
    std::int64_t left_samples_;
    std::function<void()> interrupted_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace play
