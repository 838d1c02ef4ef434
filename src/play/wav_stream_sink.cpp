/*
 * Streams a WAV file to a descriptor without going back over it. The constructor writes the whole
 * header from the promised sample count, write turns samples into little-endian bytes and counts
 * the promise down, and finish fills what is left with silence. All bytes go through put, which
 * copes with partial and interrupted writes.
 */
#include "play/wav_stream_sink.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace play {

namespace {

// Lowest byte first: 44100 in 4 bytes is 44 AC 00 00 in hexadecimal.
void put_le(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_tag(std::vector<std::uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

}  // namespace

WavStreamSink::WavStreamSink(int fd, int sample_rate, std::int64_t total_samples, std::function<void()> interrupted)
    : fd_(fd), left_samples_(total_samples), interrupted_(std::move(interrupted)) {
    // A RIFF file cannot be longer than 4 GiB: a longer one says so in
    // its header and plays on regardless in every reader that streams.
    constexpr std::int64_t most = (0xFFFFFFFFll - 36) / 2;
    // Capped at 2147483629 samples, or 4294967258 bytes; the 36 added below then still fits 32
    // bits. left_samples_ keeps the uncapped total, so the samples themselves are not cut.
    auto data_bytes = static_cast<std::uint32_t>(std::min(total_samples, most) * 2);
    std::vector<std::uint8_t> header;
    put_tag(header, "RIFF");
    // The 36 bytes between this field and the samples: 4 for "WAVE", 24 for the format chunk, 8
    // for the data chunk's tag and size.
    put_le(header, 36 + data_bytes, 4);
    put_tag(header, "WAVE");
    put_tag(header, "fmt ");
    put_le(header, 16, 4);
    put_le(header, 1, 2);  // PCM
    put_le(header, 1, 2);  // mono
    put_le(header, static_cast<std::uint32_t>(sample_rate), 4);
    // Bytes per second, at 2 bytes a sample: 88200 for a rate of 44100.
    put_le(header, static_cast<std::uint32_t>(sample_rate) * 2, 4);
    put_le(header, 2, 2);
    put_le(header, 16, 2);
    put_tag(header, "data");
    put_le(header, data_bytes, 4);
    put(header.data(), header.size());
}

// Samples beyond the promised total are dropped, so that the data does not outgrow the length in
// the header.
void WavStreamSink::write(std::span<const std::int16_t> samples) {
    std::array<std::uint8_t, 8192> bytes;
    while (!samples.empty() && left_samples_ > 0) {
        std::size_t count = std::min({samples.size(), bytes.size() / 2, static_cast<std::size_t>(left_samples_)});
        for (std::size_t i = 0; i < count; ++i) {
            // The unsigned form keeps the two's complement bits: -2 becomes FFFE and goes out as
            // FE FF.
            auto sample = static_cast<std::uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
        }
        put(bytes.data(), 2 * count);
        samples = samples.subspan(count);
        left_samples_ -= static_cast<std::int64_t>(count);
    }
}

void WavStreamSink::finish() {
    std::vector<std::int16_t> silence(4096, 0);
    while (left_samples_ > 0)
        write(std::span<const std::int16_t>(
            silence.data(), std::min<std::size_t>(silence.size(), static_cast<std::size_t>(left_samples_))));
}

void WavStreamSink::put(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd_, bytes, count);
        if (written < 0) {
            // Nothing was written in this case, so once the callback returns the same bytes are
            // tried again; if it throws, the write is abandoned.
            if (errno == EINTR) {
                if (interrupted_) interrupted_();
                continue;
            }
            throw std::runtime_error("cannot write the sound to standard output: " +
                                     std::system_category().message(errno));
        }
        // A pipe may take fewer bytes than offered; the loop goes on with the rest.
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace play
