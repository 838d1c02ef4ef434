#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "machine/host/sound_output.h"

namespace host {

// Where the program's moments land in the sound: a fixed latency after the
// sample the device plays at that moment, in the synthesis' units from
// sample 0. The device's crystal is not the host's, so the timeline's rate
// is steered toward what the device says it holds; it never jumps, except
// when the device starts again from nothing.
class SoundTimeline {
public:
    using Clock = std::chrono::steady_clock;

    // Sound from start on: a change at that moment lands at sample
    // latency_frames. A change may come up to grace_frames after the
    // moment that caused it and still land at that moment.
    SoundTimeline(Clock::time_point start, int latency_frames, int grace_frames);

    // The sample that units fall in, before sample 0 too.
    static std::int64_t sample_of(std::int64_t units);

    int latency_frames() const { return latency_frames_; }
    int grace_frames() const { return grace_frames_; }

    std::int64_t units_at(Clock::time_point moment) const;
    // The first moment whose units reach sample, to a nanosecond.
    Clock::time_point moment_of(std::int64_t sample) const;
    // Where a change made at now lands: at the moment that caused it when
    // that lies at most the grace before now, else at now.
    std::int64_t landing_units(std::optional<Clock::time_point> cause, Clock::time_point now) const;
    // What no change can reach any more at now: what lies the grace before
    // now, or, further on, what the program promised to leave alone until
    // change_free_until (but never past now).
    std::int64_t final_units(Clock::time_point now, std::optional<Clock::time_point> change_free_until) const;
    // Through where no change caused before change_free_until can reach,
    // now or later: how far the sound may be written ahead, if what a
    // change made meanwhile reaches can be taken back.
    std::int64_t promised_units(Clock::time_point change_free_until) const;

    // Turns the rate, from now on, toward the device's clock, from what the
    // device held at fill.at when position samples had been written.
    void steer(const SoundOutput::Fill& fill, std::int64_t position, Clock::time_point now);
    // The device starts again from nothing at now, with sample first: the
    // timeline moves by less than a sample (or on to a later first sample)
    // so that it says the same, keeping the rate it learnt. How far it
    // moved, in units, for what was placed on it before.
    std::int64_t restart(std::int64_t first, Clock::time_point now);
    // The next measurement starts afresh: the device stopped.
    void forget_measurement() { last_measured_.reset(); }

    // The rate less 1, as steered now, and as learnt of the device.
    double drift() const { return drift_; }
    double frequency() const { return frequency_; }

private:
    int latency_frames_;
    int grace_frames_;
    std::chrono::nanoseconds latency_;
    std::chrono::nanoseconds grace_;
    Clock::time_point anchor_time_;
    std::int64_t anchor_units_;
    double drift_ = 0.0;
    double frequency_ = 0.0;
    std::optional<Clock::time_point> last_measured_;
};

}  // namespace host
