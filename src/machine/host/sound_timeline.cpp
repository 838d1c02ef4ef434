#include "machine/host/sound_timeline.h"

#include <algorithm>
#include <cmath>

#include "machine/speaker/speaker_synth.h"

namespace host {

namespace {

constexpr std::int64_t nanoseconds_per_second = 1000000000;
constexpr std::int64_t units_per_sample = machine::SpeakerSynth::units_per_sample;
constexpr std::int64_t units_per_second = machine::SpeakerSynth::units_per_second;

// Following the device's clock: a second-order loop on the difference
// between the sample the device plays and the one the timeline says it
// should, in seconds. It settles in a few seconds, gently enough that a
// device reporting its fill coarsely only wobbles the timeline by parts
// per thousand of that coarseness.
constexpr double steer_proportional = 2.0;  // per second
constexpr double steer_integral = 1.0;      // per second squared
// Far beyond any crystal: a device reporting more is not believed.
constexpr double largest_drift = 0.005;
constexpr double largest_steer = 0.01;
// Measurements further apart than this add to the rate no more than this
// would: after a rest, say.
constexpr double longest_measure_gap_seconds = 0.1;
// Held back from a moment promised free of changes: the timeline may be
// steered between the thread's look at it and a change made at that
// moment, which must still find its samples open.
constexpr std::int64_t promise_margin_samples = machine::SpeakerSynth::sample_rate / 1000;

std::int64_t floor_divide(std::int64_t value, std::int64_t by) {
    std::int64_t quotient = value / by;
    return value % by < 0 ? quotient - 1 : quotient;
}

std::chrono::nanoseconds frames_duration(int frames) {
    return std::chrono::nanoseconds(static_cast<std::int64_t>(frames) * nanoseconds_per_second /
                                    machine::SpeakerSynth::sample_rate);
}

}  // namespace

SoundTimeline::SoundTimeline(Clock::time_point start, int latency_frames, int grace_frames)
    : latency_frames_(latency_frames),
      grace_frames_(grace_frames),
      latency_(frames_duration(latency_frames)),
      grace_(frames_duration(grace_frames)),
      anchor_time_(start),
      anchor_units_(latency_frames * units_per_sample) {}

std::int64_t SoundTimeline::sample_of(std::int64_t units) { return floor_divide(units, units_per_sample); }

std::int64_t SoundTimeline::units_at(Clock::time_point moment) const {
    std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(moment - anchor_time_).count();
    std::int64_t seconds = floor_divide(nanoseconds, nanoseconds_per_second);
    std::int64_t rest = nanoseconds - seconds * nanoseconds_per_second;
    std::int64_t elapsed = seconds * units_per_second + rest * units_per_second / nanoseconds_per_second;
    return anchor_units_ + elapsed + std::llround(static_cast<double>(elapsed) * drift_);
}

SoundTimeline::Clock::time_point SoundTimeline::moment_of(std::int64_t sample) const {
    auto elapsed = static_cast<std::int64_t>(
        std::ceil(static_cast<double>(sample * units_per_sample - anchor_units_) / (1.0 + drift_)));
    // In whole seconds first: in nanoseconds at once, the product would
    // overflow after two days.
    std::int64_t seconds = floor_divide(elapsed, units_per_second);
    std::int64_t rest = elapsed - seconds * units_per_second;
    std::int64_t nanoseconds =
        seconds * nanoseconds_per_second + (rest * nanoseconds_per_second + units_per_second - 1) / units_per_second;
    return anchor_time_ + std::chrono::nanoseconds(nanoseconds);
}

std::int64_t SoundTimeline::landing_units(std::optional<Clock::time_point> cause, Clock::time_point now) const {
    return units_at(cause && *cause <= now && now - *cause <= grace_ ? *cause : now);
}

std::int64_t SoundTimeline::final_units(Clock::time_point now,
                                        std::optional<Clock::time_point> change_free_until) const {
    std::int64_t now_units = units_at(now);
    std::int64_t graced = now_units - grace_frames_ * units_per_sample;
    if (!change_free_until) return graced;
    return std::max(graced, std::min(now_units, promised_units(*change_free_until)));
}

std::int64_t SoundTimeline::promised_units(Clock::time_point change_free_until) const {
    return units_at(change_free_until) - promise_margin_samples * units_per_sample;
}

void SoundTimeline::steer(const SoundOutput::Fill& fill, std::int64_t position, Clock::time_point now) {
    double playing = static_cast<double>(position - fill.delay_frames);
    double due = static_cast<double>(units_at(fill.at)) / units_per_sample - latency_frames_;
    double ahead_seconds = (playing - due) / machine::SpeakerSynth::sample_rate;
    // More than the whole latency off is no clock's doing: a device that
    // misreports, or one that ran dry and is being refilled.
    if (std::abs(ahead_seconds) > std::chrono::duration<double>(latency_).count()) return;
    if (last_measured_) {
        double gap_seconds =
            std::min(std::chrono::duration<double>(fill.at - *last_measured_).count(), longest_measure_gap_seconds);
        frequency_ = std::clamp(frequency_ + steer_integral * ahead_seconds * std::max(gap_seconds, 0.0),
                                -largest_drift, largest_drift);
    }
    last_measured_ = fill.at;
    anchor_units_ = units_at(now);
    anchor_time_ = now;
    drift_ = std::clamp(frequency_ + steer_proportional * ahead_seconds, -largest_steer, largest_steer);
}

std::int64_t SoundTimeline::restart(std::int64_t first, Clock::time_point now) {
    std::int64_t was = units_at(now);
    anchor_time_ = now;
    anchor_units_ = (first + latency_frames_) * units_per_sample;
    // The device and the timeline agree from here: what steering toward an
    // old difference remained is spent.
    drift_ = frequency_;
    last_measured_.reset();
    return anchor_units_ - was;
}

}  // namespace host
