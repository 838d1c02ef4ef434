#include "machine/host/sound_timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

#include "machine/speaker/speaker_synth.h"

namespace {

using namespace std::chrono_literals;
using host::SoundTimeline;
using Clock = SoundTimeline::Clock;

constexpr std::int64_t units_per_sample = machine::SpeakerSynth::units_per_sample;
constexpr int latency = 2400;  // 50 ms
constexpr int grace = 960;     // 20 ms

double samples_at(const SoundTimeline& timeline, Clock::time_point moment) {
    return static_cast<double>(timeline.units_at(moment)) / units_per_sample;
}

TEST(SoundTimeline, ALandingMomentIsTheCauseWithinTheGraceElseNow) {
    Clock::time_point start = Clock::now();
    SoundTimeline timeline(start, latency, grace);
    Clock::time_point now = start + 1s;
    struct Case {
        std::optional<Clock::duration> cause;  // before now
        Clock::duration lands;                 // before now
    };
    const Case cases[] = {
        {std::nullopt, 0ms}, {0ms, 0ms}, {5ms, 5ms}, {20ms, 20ms}, {21ms, 0ms}, {-1ms, 0ms},  // a cause yet to come
    };
    for (const Case& c : cases) {
        std::optional<Clock::time_point> cause;
        if (c.cause) cause = now - *c.cause;
        EXPECT_EQ(timeline.landing_units(cause, now), timeline.units_at(now - c.lands))
            << (c.cause ? std::chrono::duration<double, std::milli>(*c.cause).count() : -1.0);
    }
    // At the start, a moment lands a latency in.
    EXPECT_EQ(timeline.units_at(start), latency * units_per_sample);
    EXPECT_DOUBLE_EQ(samples_at(timeline, start + 1s), latency + 48000.0);
}

TEST(SoundTimeline, WhatIsFinalIsTheGraceBeforeNowOrThePromiseButNeverPastNow) {
    Clock::time_point start = Clock::now();
    SoundTimeline timeline(start, latency, grace);
    Clock::time_point now = start + 1s;
    std::int64_t now_units = timeline.units_at(now);
    struct Case {
        std::optional<Clock::duration> promised;  // after now
        std::int64_t final_samples;               // after now
    };
    // A promise is held back by a millisecond (48 samples).
    const Case cases[] = {
        {std::nullopt, -grace},  // no promise
        {-30ms, -grace},         // a promise gone by
        {-10ms, -10 * 48 - 48},  // one within the grace
        {1ms, 0},                // a millisecond on: less its margin, now
        {500ms, 0},              // far on: never past now
    };
    for (const Case& c : cases) {
        std::optional<Clock::time_point> promised;
        if (c.promised) promised = now + *c.promised;
        EXPECT_EQ(timeline.final_units(now, promised), now_units + c.final_samples * units_per_sample)
            << (c.promised ? std::chrono::duration<double, std::milli>(*c.promised).count() : -1.0);
    }
}

TEST(SoundTimeline, OneMeasurementSteersTowardTheDevice) {
    // The device plays sample position - delay at fill.at: ahead of the
    // timeline, the timeline speeds up; behind it, it slows down. The rate
    // learnt moves only from a second measurement on, by the difference
    // times the time between them.
    struct Case {
        double ahead_frames;  // the device against the timeline
        double drift;         // after the first measurement
        double frequency;     // after a second one, 50 ms later, as far off
    };
    const Case cases[] = {
        {0, 0, 0},
        {48, 2 * 0.001, 0.001 * 0.05},  // a millisecond ahead
        {-48, -2 * 0.001, -0.001 * 0.05},
        {96, 2 * 0.002, 0.002 * 0.05},
        {-96, -2 * 0.002, -0.002 * 0.05},
        {2000, 0.01, 2000 / 48000.0 * 0.05},  // the steer at its bound
        {-2000, -0.01, -2000 / 48000.0 * 0.05},
        {2500, 0, 0},  // more than the latency off: not believed
        {-2500, 0, 0},
    };
    // The fill is in whole frames: half a frame off either way.
    constexpr double frame_seconds = 1 / 48000.0;
    for (const Case& c : cases) {
        Clock::time_point start = Clock::now();
        SoundTimeline timeline(start, latency, grace);
        std::int64_t position = 100000;
        auto measure = [&](Clock::time_point at) {
            double due = samples_at(timeline, at) - latency;
            host::SoundOutput::Fill fill{
                true, static_cast<int>(std::lround(static_cast<double>(position) - due - c.ahead_frames)), at};
            timeline.steer(fill, position, at);
        };
        measure(start + 1s);
        EXPECT_NEAR(timeline.drift(), c.drift, frame_seconds) << c.ahead_frames;
        EXPECT_EQ(timeline.frequency(), 0.0) << c.ahead_frames;
        // The timeline bends at the measurement, without a jump.
        EXPECT_NEAR(samples_at(timeline, start + 1s), latency + 48000.0, 1.0) << c.ahead_frames;
        measure(start + 1s + 50ms);
        EXPECT_NEAR(timeline.frequency(), c.frequency, frame_seconds * 0.05) << c.ahead_frames;
    }
}

TEST(SoundTimeline, FollowsACardTwoThousandthsOff) {
    // A card whose crystal runs ppm off, measured every 10 ms as a device
    // reports whole frames: within seconds the timeline runs at the card's
    // rate and lies where the card plays, within a fraction of a frame.
    for (double ppm : {2000.0, -2000.0, 200.0, -200.0, 0.0}) {
        Clock::time_point start = Clock::now();
        SoundTimeline timeline(start, latency, grace);
        std::int64_t position = 0;
        double worst = 0;
        for (int step = 1; step <= 3000; ++step) {
            Clock::time_point at = start + step * 10ms;
            double played = step * 0.01 * 48000 * (1 + ppm * 1e-6);
            position = static_cast<std::int64_t>(played) + latency;
            host::SoundOutput::Fill fill{true, static_cast<int>(std::ceil(static_cast<double>(position) - played)), at};
            timeline.steer(fill, position, at);
            if (step > 2000) worst = std::max(worst, std::abs(samples_at(timeline, at) - latency - played));
        }
        EXPECT_NEAR(timeline.frequency(), ppm * 1e-6, 2e-5) << ppm;
        EXPECT_NEAR(timeline.drift(), ppm * 1e-6, 5e-5) << ppm;
        EXPECT_LT(worst, 1.5) << ppm;
    }
}

TEST(SoundTimeline, AMomentOfASampleIsTheFirstToReachIt) {
    // At any rate the timeline was steered to, and days from its anchor;
    // to a nanosecond, as the rate rounds.
    for (double ahead_frames : {0.0, 200.0, -200.0}) {
        Clock::time_point start = Clock::now();
        SoundTimeline timeline(start, latency, grace);
        Clock::time_point at = start + 1s;
        double due = samples_at(timeline, at) - latency;
        timeline.steer({true, static_cast<int>(std::lround(100000 - due - ahead_frames)), at}, 100000, at);
        for (std::int64_t sample : {std::int64_t{48000}, std::int64_t{48000} * 3600 * 60 + 17}) {
            Clock::time_point moment = timeline.moment_of(sample);
            EXPECT_GE(timeline.units_at(moment), sample * units_per_sample) << ahead_frames << " " << sample;
            EXPECT_LT(timeline.units_at(moment - 2ns), sample * units_per_sample) << ahead_frames << " " << sample;
        }
    }
}

TEST(SoundTimeline, StartingAgainPutsTheFirstSampleAtNowAndKeepsTheRate) {
    Clock::time_point start = Clock::now();
    SoundTimeline timeline(start, latency, grace);
    // Steered off a while: the rate learnt, and more on top of it.
    for (int step = 1; step <= 20; ++step) {
        Clock::time_point at = start + step * 10ms;
        double due = samples_at(timeline, at) - latency;
        timeline.steer({true, static_cast<int>(std::lround(100000 - due - 20)), at}, 100000, at);
    }
    double learnt = timeline.frequency();
    ASSERT_GT(learnt, 0);
    ASSERT_GT(timeline.drift(), learnt);
    Clock::time_point now = start + 10s + 7us;
    for (std::int64_t first : {std::int64_t{480000}, std::int64_t{481234}}) {
        std::int64_t before = timeline.units_at(now);
        std::int64_t moved = timeline.restart(first, now);
        EXPECT_EQ(timeline.units_at(now), (first + latency) * units_per_sample) << first;
        EXPECT_EQ(moved, timeline.units_at(now) - before) << first;
        EXPECT_EQ(timeline.drift(), learnt) << first;
    }
}

}  // namespace
