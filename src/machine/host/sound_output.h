#pragma once

#include <cstdint>
#include <span>

namespace host {

// Where the speaker's samples go: 48 kHz, mono, 16 bits, played as they
// are written after a buffer of buffer_frames().
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    virtual int period_frames() const = 0;
    virtual int buffer_frames() const = 0;

    // Queues the samples for playing, waiting a bounded time for room;
    // what still finds none is dropped, so that a stalled device cannot
    // hold the program.
    virtual void write(std::span<const std::int16_t> samples) = 0;
    // Lets what was written play out, within a bounded time, and stops.
    virtual void drain() = 0;
};

}  // namespace host
