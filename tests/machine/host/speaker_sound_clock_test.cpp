// The sound over a sound card whose clock runs off the host's, in
// simulated time: hours of sound in seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drifting_output.h"
#include "machine/host/speaker_sound.h"
#include "simulated_timer.h"

namespace {

using namespace std::chrono_literals;
using host::SpeakerSound;
using Clock = SpeakerSound::Clock;

constexpr machine::SpeakerSignal tone{true, 1355};
constexpr machine::SpeakerSignal silent{};

struct Drifting : ::testing::TestWithParam<double> {
    // A card of 10 ms periods in a buffer of 60 ms, playing what it is
    // given; or in a buffer of 150 ms and taking back what it holds.
    explicit Drifting(int buffer_frames = 2880, bool takes_back = false) {
        output = std::make_unique<DriftingOutput>(record, timer, GetParam(), epoch, 480, buffer_frames);
        if (takes_back) output->take_back_when_asked();
        sound = std::make_unique<SpeakerSound>(std::move(output), epoch, timer);
        latency = sound->latency_frames() / 48000.0;
    }
    ~Drifting() override {
        // The thread ends by itself when closed; it sleeps on the test's
        // time no more.
        sound->begin_close();
        timer->wake();
        sound->close();
    }

    double seconds(Clock::time_point moment) const { return std::chrono::duration<double>(moment - epoch).count(); }
    void advance_to(Clock::duration since_epoch) {
        now = epoch + since_epoch;
        timer->advance(now);
    }
    void change(machine::SpeakerSignal signal) {
        sound->change(signal);
        if (changes.empty() || changes.back().starts != signal.sounding)
            changes.push_back({signal.sounding, seconds(now)});
    }
    // A change the program made because of the tick at cause.
    void change(machine::SpeakerSignal signal, Clock::duration cause) {
        sound->change(signal, epoch + cause);
        if (changes.empty() || changes.back().starts != signal.sounding)
            changes.push_back({signal.sounding, seconds(epoch + cause)});
    }
    // Every change heard once, each a latency after it was made, give or
    // take 2 ms.
    void expect_heard_in_time() {
        ASSERT_EQ(record->edges.size(), changes.size());
        double worst = 0;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            ASSERT_EQ(record->edges[i].starts, changes[i].starts) << i;
            double off = record->edges[i].heard - changes[i].heard - latency;
            if (std::abs(off) > std::abs(worst)) worst = off;
        }
        EXPECT_LT(std::abs(worst), 0.002) << "the latency was off by " << worst * 1000 << " ms";
        std::printf("worst %.3f ms\n", worst * 1000);
    }

    Clock::time_point epoch = Clock::now();
    Clock::time_point now = epoch;
    std::shared_ptr<SimulatedTimer> timer = std::make_shared<SimulatedTimer>(epoch);
    std::shared_ptr<DeviceRecord> record = std::make_shared<DeviceRecord>();
    std::unique_ptr<DriftingOutput> output;
    std::unique_ptr<SpeakerSound> sound;
    double latency = 0;
    std::vector<DeviceRecord::Edge> changes;
};

TEST_P(Drifting, AnHourOfTonesKeepsItsLatency) {
    // Tones of a second with short pauses, too short for the stream to
    // rest: it plays throughout.
    for (int second = 0; second < 3600; ++second) {
        advance_to(std::chrono::seconds(second));
        change(tone);
        advance_to(std::chrono::seconds(second) + 900ms);
        change(silent);
    }
    advance_to(3601s);
    EXPECT_EQ(record->underruns, 0);
    EXPECT_EQ(record->overflows, 0);
    EXPECT_EQ(record->rests, 1);
    expect_heard_in_time();
}

TEST_P(Drifting, AnHourAtRestThenATune) {
    // A tune, an hour at a prompt, and another tune: the thread sleeps
    // through the hour and the second tune lands as the first did.
    for (int round = 0; round < 2; ++round) {
        auto from = std::chrono::seconds(round * 3700);
        for (int token = 0; token < 200; ++token) {
            advance_to(from + token * 55ms);
            change(token % 4 == 3 ? silent : tone);
        }
        advance_to(from + 200 * 55ms);
        change(silent);
        advance_to(from + 20s);
        if (round == 0) {
            long sleeps_before = timer->sleeps();
            advance_to(from + 3690s);
            EXPECT_LE(timer->sleeps() - sleeps_before, 1) << "the thread woke at the prompt";
        }
    }
    EXPECT_EQ(record->underruns, 0);
    EXPECT_EQ(record->overflows, 0);
    EXPECT_EQ(record->loud_dropped, 0);
    EXPECT_EQ(record->rests, 2);
    expect_heard_in_time();
}

TEST_P(Drifting, StartingAgainAfterARestKeepsEveryToneAsHeld) {
    // A tune long enough for the clock-following to settle, a rest, and a
    // tune of tones of one to seven ticks: each as long as it was held, to
    // a fraction of a sample, and heard as late as the latency says, from
    // its first tone on. The low tone's edges lie far from where these
    // tones end, so that each end shows cleanly where the wave leaves half
    // its swing.
    constexpr std::chrono::nanoseconds tick{54925401};
    constexpr machine::SpeakerSignal low_tone{true, 5825};
    for (int token = 0; token < 200; ++token) {
        advance_to(token * 4 * tick);
        change(tone);
        advance_to((token * 4 + 3) * tick);
        change(silent);
    }
    std::size_t first_tune = changes.size();
    // Each time after a rest, and from moments at other fractions of a
    // sample.
    for (int round = 0; round < 4; ++round) {
        std::chrono::nanoseconds from = 60s + round * 10s + round * 7301us;
        for (int token = 0; token < 20; ++token) {
            advance_to(from);
            change(low_tone);
            from += (token % 4 * 2 + 1) * tick;
            advance_to(from);
            change(silent);
            from += tick;
        }
        advance_to(from + 2s);
    }
    EXPECT_EQ(record->underruns, 0);
    EXPECT_EQ(record->loud_dropped, 0);
    EXPECT_EQ(record->rests, 5);
    ASSERT_EQ(record->edges.size(), changes.size());
    double worst_length = 0;
    double worst_latency = 0;
    for (std::size_t i = first_tune; i < changes.size(); ++i) {
        double late = record->edges[i].at_half - changes[i].heard - latency;
        if (std::abs(late) > std::abs(worst_latency)) worst_latency = late;
        if (i % 2 == 1) continue;
        double held = changes[i + 1].heard - changes[i].heard;
        double heard = record->edges[i + 1].at_half - record->edges[i].at_half;
        if (std::abs(heard - held) > std::abs(worst_length)) worst_length = heard - held;
    }
    EXPECT_LT(std::abs(worst_length) * 48000, 0.2) << "a tone was off by " << worst_length * 48000 << " samples";
    EXPECT_LT(std::abs(worst_latency), 0.0002) << "the latency was off by " << worst_latency * 1000 << " ms";
}

INSTANTIATE_TEST_SUITE_P(CardClocks, Drifting, ::testing::Values(200.0, -200.0, 2000.0, -2000.0, 0.0),
                         [](const ::testing::TestParamInfo<double>& card) {
                             if (card.param == 0) return std::string("Exact");
                             return (card.param < 0 ? "Slow" : "Fast") +
                                    std::to_string(std::lround(std::abs(card.param))) + "ppm";
                         });

// The card of a sound that writes ahead to the program's promise.
struct WritingAhead : Drifting {
    WritingAhead() : Drifting(7200, true) {}
};

TEST_P(WritingAhead, ATuneOnTheTicksIsWrittenAtTheTicksAndAKeyStopsItAtOnce) {
    // The program's way: a little after each tick, the tick's changes,
    // caused by it, then the promise of none before the next tick. Each
    // tick's sound is written then, by the program, and the thread sleeps
    // through the tune; the tones are on the ticks, the card's clock is
    // followed. Then a key, between two ticks, stops the last tone at the
    // moment it comes, what was written ahead of it taken back.
    constexpr std::chrono::nanoseconds tick{54925401};
    constexpr int ticks = 2000;
    long sleeps_before = 0;
    for (int k = 0; k < ticks; ++k) {
        advance_to(k * tick + 300us);
        if (k % 4 == 0) change(tone, k * tick);
        if (k % 4 == 3) change(silent, k * tick);
        sound->no_change_before(epoch + (k + 1) * tick);
        if (k == 20) sleeps_before = timer->sleeps();
    }
    EXPECT_LE(timer->sleeps() - sleeps_before, 2) << "the thread woke while the program wrote every tick";
    EXPECT_EQ(record->taken_back, 0);
    advance_to(ticks * tick + 300us);
    change(tone, ticks * tick);
    sound->no_change_before(epoch + (ticks + 1) * tick);
    advance_to(ticks * tick + 20ms);
    change(silent);
    advance_to(ticks * tick + 2s);
    EXPECT_GT(record->taken_back, 0);
    EXPECT_EQ(record->underruns, 0);
    EXPECT_EQ(record->overflows, 0);
    EXPECT_EQ(record->rests, 1);
    expect_heard_in_time();
}

INSTANTIATE_TEST_SUITE_P(CardClocks, WritingAhead, ::testing::Values(200.0, -2000.0, 2000.0, 0.0),
                         [](const ::testing::TestParamInfo<double>& card) {
                             if (card.param == 0) return std::string("Exact");
                             return (card.param < 0 ? "Slow" : "Fast") +
                                    std::to_string(std::lround(std::abs(card.param))) + "ppm";
                         });

}  // namespace
