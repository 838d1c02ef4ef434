/*
 * Streams 16-bit mono samples as a WAV whose length is fixed at construction. The constructor only
 * queues the header in pending_; write appends samples behind it, and flush sends the buffer out
 * each time it fills. left_samples_ counts what the header still promises: write drops samples
 * beyond it, and commit fills a shortfall with silence before the last flush.
 */
#include "play/wav_stream_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "play/stream_write.h"

namespace play {

namespace {

// Bytes written at a time.
constexpr std::size_t block_bytes = 65536;

// Lowest byte first: 44100 (0xAC44) with size 4 gives 44 AC 00 00.
void put_le(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_tag(std::vector<std::uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

}  // namespace

WavStreamSink::WavStreamSink(std::string name, int fd, bool owned, int sample_rate, std::int64_t total_samples,
                             std::function<void()> interrupted)
    : name_(std::move(name)),
      fd_(fd),
      owned_(owned),
      left_samples_(total_samples),
      interrupted_(std::move(interrupted)) {
    pending_.reserve(block_bytes);
    // A RIFF file cannot be longer than 4 GiB: a longer one says so in
    // its header and plays on regardless in every reader that streams.
    constexpr std::int64_t most = (0xFFFFFFFFll - 36) / 2;
    // At the limit of 2147483629 samples this is 4294967258 bytes, and adding 36 below still fits
    // in 32 bits.
    auto data_bytes = static_cast<std::uint32_t>(std::min(total_samples, most) * 2);
    put_tag(pending_, "RIFF");
    // The 36 bytes are the header after this field: 4 for WAVE, 24 for the format chunk and 8 for
    // the data chunk's tag and length.
    put_le(pending_, 36 + data_bytes, 4);
    put_tag(pending_, "WAVE");
    put_tag(pending_, "fmt ");
    put_le(pending_, 16, 4);
    put_le(pending_, 1, 2);  // PCM
    put_le(pending_, 1, 2);  // mono
    put_le(pending_, static_cast<std::uint32_t>(sample_rate), 4);
    // Bytes per second, then bytes per sample and bits per sample.
    put_le(pending_, static_cast<std::uint32_t>(sample_rate) * 2, 4);
    put_le(pending_, 2, 2);
    put_le(pending_, 16, 2);
    put_tag(pending_, "data");
    put_le(pending_, data_bytes, 4);
}

WavStreamSink::~WavStreamSink() {
    // Nothing is flushed here: a sink destroyed without commit loses what is still pending.
    if (owned_) ::close(fd_);
}

void WavStreamSink::write(std::span<const std::int16_t> samples) {
    auto count = std::min(samples.size(), static_cast<std::size_t>(left_samples_));
    for (std::int16_t sample : samples.first(count)) {
        auto bits = static_cast<std::uint16_t>(sample);
        pending_.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        pending_.push_back(static_cast<std::uint8_t>(bits >> 8));
        // The 44 header bytes share the first block, which therefore fills after 32746 samples.
        if (pending_.size() >= block_bytes) flush();
    }
    left_samples_ -= static_cast<std::int64_t>(count);
}

void WavStreamSink::commit() {
    std::vector<std::int16_t> silence(4096, 0);
    while (left_samples_ > 0) {
        write(std::span<const std::int16_t>(silence).first(
            std::min<std::size_t>(silence.size(), static_cast<std::size_t>(left_samples_))));
    }
    flush();
    if (owned_) {
        // Cleared first, so that the destructor does not close the descriptor a second time, even
        // after the throw.
        owned_ = false;
        if (::close(fd_) != 0) {
            throw std::runtime_error("cannot write the sound to " + name_ + ": " +
                                     std::system_category().message(errno));
        }
    }
}

void WavStreamSink::flush() {
    write_to_stream(name_, fd_, reinterpret_cast<const char*>(pending_.data()), pending_.size(), interrupted_);
    pending_.clear();
}

}  // namespace play
