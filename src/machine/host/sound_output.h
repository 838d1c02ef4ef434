#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace host {

// Where the speaker's samples go: 48 kHz, mono, 16 bits, played as they
// are written after a buffer of buffer_frames().
class SoundOutput {
public:
    // How much the device holds, and when it was seen.
    struct Fill {
        bool playing = false;  // false: stopped, never started or run dry
        int delay_frames = 0;  // written and not yet heard
        std::chrono::steady_clock::time_point at;
        // Started and not stopped, though it may hold nothing: run dry, or
        // taking all at once (the null device). It takes samples at once.
        bool running = false;
    };

    virtual ~SoundOutput() = default;

    virtual int period_frames() const = 0;
    virtual int buffer_frames() const = 0;

    // Queues the samples for playing, waiting a bounded time for room;
    // what still finds none is dropped, so that a stalled device cannot
    // hold the program. Starts the device again after rest() or running
    // dry; what a resting device still held is dropped.
    virtual void write(std::span<const std::int16_t> samples) = 0;
    // Lets what was written play out, within a bounded time, and stops.
    virtual void drain() = 0;
    // Lets what was written play out and stops then, without waiting.
    virtual void rest() {}
    // Nothing when the device cannot say (it takes samples as fast as they
    // come, say).
    virtual std::optional<Fill> fill() { return std::nullopt; }
    // Whether take_back() can take back what was written and not played.
    virtual bool takes_back() const { return false; }
    // Takes back up to frames of the last written and not yet played, as
    // if never written; how many it took.
    virtual int take_back(int) { return 0; }
};

}  // namespace host
