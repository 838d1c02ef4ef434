#include "machine/speaker/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "support/tone_segments.h"

namespace {

using machine::SpeakerSignal;
using machine::SpeakerSynth;

constexpr double rate = SpeakerSynth::sample_rate;
constexpr double amplitude = 8000;

std::int64_t units_at(double seconds) { return std::llround(seconds * SpeakerSynth::units_per_second); }

SpeakerSignal tone(std::uint32_t divisor) { return {true, divisor}; }
constexpr SpeakerSignal silent{};

struct TimedChange {
    double seconds;
    SpeakerSignal signal;
};

// Renders the changes for the given length, in pieces of a period as the
// sound thread does unless told otherwise.
std::vector<std::int16_t> rendered(const std::vector<TimedChange>& changes, double seconds,
                                   int sample_rate = SpeakerSynth::sample_rate, std::size_t piece = 240) {
    SpeakerSynth synth(static_cast<float>(amplitude), sample_rate);
    const std::int64_t units_per_second = synth.timing().units_per_second();
    for (const TimedChange& change : changes) {
        synth.change(std::llround(change.seconds * static_cast<double>(units_per_second)), change.signal);
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * sample_rate));
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        std::size_t count = std::min<std::size_t>(piece, samples.size() - at);
        synth.render(std::span<std::int16_t>(samples.data() + at, count));
    }
    return samples;
}

double hertz(std::uint32_t divisor) { return 1193180.0 / divisor; }

// The level of one frequency in a stretch, Hann-windowed: 1 for a sine of
// amplitude 1 at exactly that frequency.
double level_at(std::span<const std::int16_t> samples, double frequency) {
    double re = 0, im = 0, weight = 0;
    auto n = static_cast<double>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
        double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += samples[i] * window * std::cos(phase);
        im += samples[i] * window * std::sin(phase);
        weight += window;
    }
    return 2 * std::hypot(re, im) / weight;
}

TEST(SpeakerSynth, ToneHasTheTimersFrequency) {
    for (std::uint32_t divisor : {50u, 51u, 100u, 677u, 1355u, 1360u, 4063u, 30000u, 65536u}) {
        auto samples = rendered({{0.1, tone(divisor)}}, 1.2);
        auto tones = find_tones(samples, amplitude);
        if (divisor < 60) {
            // Above the pass band: no tone, and at most a click.
            for (const ToneSegment& click : tones) EXPECT_LT(click.end - click.start, 5.0) << divisor;
            continue;
        }
        ASSERT_EQ(tones.size(), 1u) << divisor;
        EXPECT_NEAR(tones[0].frequency * rate, hertz(divisor), hertz(divisor) * 2e-4) << divisor;
        EXPECT_LT(tones[0].period_spread, 0.01) << divisor;
    }
}

TEST(SpeakerSynth, ToneStartsAndStopsAtItsMoments) {
    // Moments between samples as well as on them.
    for (double start : {0.1, 0.1 + 0.25 / rate, 0.1 + 0.5 / rate, 0.1 + 0.9 / rate}) {
        double stop = start + 0.0549254;
        auto samples = rendered({{start, tone(1355)}, {stop, silent}}, 0.3);
        auto tones = find_tones(samples, amplitude);
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_NEAR(tones[0].start, start * rate, 0.2) << start;
        // The last swing before the stop may be partly cut: a few
        // hundredths of a millisecond.
        EXPECT_NEAR(tones[0].end, stop * rate, 1.5) << start;
    }
}

TEST(SpeakerSynth, SilenceIsZeroBeforeAndAfterATone) {
    auto samples = rendered({{0.1, tone(1355)}, {0.2, silent}}, 1.0);
    for (std::size_t i = 0; static_cast<double>(i) < 0.1 * rate - 40; ++i) ASSERT_EQ(samples[i], 0) << i;
    // The tone stops without a click and leaves nothing behind.
    std::int16_t largest_after = 0;
    for (std::size_t i = static_cast<std::size_t>(0.2 * rate) + 40; i < samples.size(); ++i) {
        largest_after = std::max<std::int16_t>(largest_after, static_cast<std::int16_t>(std::abs(samples[i])));
    }
    EXPECT_LT(largest_after, amplitude / 40);
    EXPECT_LE(std::abs(samples.back()), 2);
}

std::int16_t loudest(std::span<const std::int16_t> samples) {
    int largest = 0;
    for (std::int16_t sample : samples) largest = std::max(largest, std::abs(static_cast<int>(sample)));
    return static_cast<std::int16_t>(largest);
}

TEST(SpeakerSynth, ToneLeavesNoTailOnceItStops) {
    // The lowest tones most of all: a slow wave cut short leaves the most
    // of a half period behind it.
    for (std::uint32_t divisor : {60u, 100u, 1000u, 10000u, 32767u, 65535u, 65536u}) {
        // Stopped at several points of its period, as a tick may cut it.
        for (int eighth = 0; eighth < 8; ++eighth) {
            double stop = 0.6 + eighth / 8.0 * divisor / SpeakerSynth::timer_hz;
            auto samples = rendered({{0.1, tone(divisor)}, {stop, silent}}, stop + 0.25);
            auto tail = std::span<const std::int16_t>(samples).subspan(static_cast<std::size_t>((stop + 0.002) * rate),
                                                                       static_cast<std::size_t>(0.198 * rate));
            // Under -60 dB of the tone.
            EXPECT_LE(loudest(tail), amplitude / 1000) << divisor << " stopped " << eighth << "/8 into its period";
        }
    }
}

TEST(SpeakerSynth, NoToneAboveHearingClicksAtItsStartOrEnd) {
    // Around the highest tone each rate carries: every divisor is either
    // silence throughout or a tone no louder at its edges than in its
    // middle, never the clicks of a tone filtered away.
    for (int sample_rate : {48000, 44100, 8000}) {
        const auto least = machine::SampleTiming(sample_rate).least_divisor();
        for (std::uint32_t divisor = least - 12; divisor <= least + 12; ++divisor) {
            auto samples = rendered({{0.1, tone(divisor)}, {0.3, silent}}, 0.4, sample_rate);
            std::span<const std::int16_t> all(samples);
            std::int16_t middle = loudest(
                all.subspan(static_cast<std::size_t>(0.15 * sample_rate), static_cast<std::size_t>(0.1 * sample_rate)));
            if (divisor < least) {
                EXPECT_LE(loudest(all), 2) << sample_rate << " Hz, divisor " << divisor;
            } else {
                // At the band's edge the wave keeps about half its level
                // and its first swing the whole: at most twice as loud.
                EXPECT_GT(middle, amplitude / 2) << sample_rate << " Hz, divisor " << divisor;
                EXPECT_LT(loudest(all), 2 * middle) << sample_rate << " Hz, divisor " << divisor;
            }
        }
    }
}

TEST(SpeakerSynth, LongToneStaysCentred) {
    // Odd counts, whose high half is a clock longer: two minutes of
    // rounding at every edge must not add up to a DC.
    for (std::uint32_t divisor : {61u, 97u}) {
        SpeakerSynth synth(static_cast<float>(amplitude));
        synth.change(0, tone(divisor));
        std::vector<std::int16_t> second(static_cast<std::size_t>(rate));
        for (int i = 0; i < 120; ++i) synth.render(second);
        double period = rate / hertz(divisor);
        auto length = static_cast<std::size_t>(std::floor(rate / period) * period);
        double sum = 0;
        for (std::size_t i = 0; i < length; ++i) sum += second[i];
        EXPECT_LT(std::abs(sum / static_cast<double>(length)), 1.0) << divisor;
    }
}

TEST(SpeakerSynth, RepeatingTheToneLeavesTheWaveAlone) {
    auto once = rendered({{0.1, tone(1355)}, {0.5, silent}}, 0.6);
    auto repeated = rendered({{0.1, tone(1355)}, {0.155, tone(1355)}, {0.21, tone(1355)}, {0.5, silent}}, 0.6);
    EXPECT_EQ(once, repeated);
}

TEST(SpeakerSynth, PiecesOfAnySizeGiveTheSameSound) {
    // A tone from the first moment, a new pitch, a stop, a low tone and a
    // high one, and silence: over several turns of the buffer the steps
    // keep, whatever share of it each call takes.
    const std::vector<TimedChange> changes = {{0.0, tone(1355)},     {0.03, tone(61)},  {0.05, silent},
                                              {0.0501, tone(30000)}, {0.09, tone(100)}, {0.1, silent}};
    auto whole = rendered(changes, 0.15, SpeakerSynth::sample_rate, 7200);
    for (std::size_t piece : {1u, 37u, 240u, 511u, 512u, 513u, 2048u}) {
        EXPECT_EQ(rendered(changes, 0.15, SpeakerSynth::sample_rate, piece), whole) << piece;
    }
}

TEST(SpeakerSynth, NewPitchTakesOverAtTheNextEdgeWithoutAGap) {
    auto samples = rendered({{0.1, tone(1355)}, {0.2, tone(2000)}, {0.3, silent}}, 0.4);
    auto tones = find_tones(samples, amplitude);
    ASSERT_EQ(tones.size(), 1u);  // no pause anywhere
    // Before the change, the old pitch, after it the new one: each half
    // counted separately.
    auto before = find_tones(std::span(samples).subspan(0, static_cast<std::size_t>(0.2 * rate)), amplitude);
    auto after = find_tones(std::span(samples).subspan(static_cast<std::size_t>(0.2 * rate) + 48), amplitude);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(before.front().frequency * rate, hertz(1355), 0.5);
    EXPECT_NEAR(after.front().frequency * rate, hertz(2000), 0.5);
}

TEST(SpeakerSynth, DivisorsBelowFiftyAreSilence) {
    for (std::uint32_t divisor : {1u, 2u, 30u, 36u, 49u}) {
        auto samples = rendered({{0.1, tone(divisor)}, {0.2, silent}}, 0.3);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; })) << divisor;
        // Also when it follows an audible tone: the tone just stops.
        auto after_tone = rendered({{0.1, tone(1355)}, {0.2, tone(divisor)}, {0.3, tone(1355)}, {0.4, silent}}, 0.5);
        auto tones = find_tones(after_tone, amplitude);
        ASSERT_EQ(tones.size(), 2u) << divisor;
        EXPECT_NEAR(tones[0].end, 0.2 * rate, 1.5) << divisor;
        EXPECT_NEAR(tones[1].start, 0.3 * rate, 0.2) << divisor;
    }
}

TEST(SpeakerSynth, OutputStaysBoundedAndCentred) {
    for (std::uint32_t divisor : {50u, 51u, 60u, 75u, 100u, 101u, 677u, 1355u, 65535u, 65536u}) {
        auto samples = rendered({{0.1, tone(divisor)}}, 1.5);
        auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        // The square's own swing and what the band limit adds to its
        // edges.
        EXPECT_LT(std::max(-*low, static_cast<int>(*high)), 1.6 * amplitude) << divisor;
        // Over whole periods of the tone, no DC left.
        double period = rate / hertz(divisor);
        auto length = static_cast<std::size_t>(std::floor(rate / period) * period);
        double sum = 0;
        for (std::size_t i = 0; i < length; ++i) sum += samples[static_cast<std::size_t>(0.5 * rate) + i];
        EXPECT_LT(std::abs(sum / static_cast<double>(length)), amplitude * 0.002) << divisor;
    }
}

TEST(SpeakerSynth, HighTonesLeaveNoAliases) {
    struct Case {
        std::uint32_t divisor;
        std::vector<double> aliases;  // where harmonics above 24 kHz would fold back
    };
    auto folded = [](double frequency) {
        double f = std::fmod(frequency, rate);
        return f > rate / 2 ? rate - f : f;
    };
    const Case cases[] = {
        {100, {folded(3 * hertz(100)), folded(5 * hertz(100)), folded(7 * hertz(100))}},
        {60, {folded(3 * hertz(60)), folded(5 * hertz(60))}},
        {150, {folded(5 * hertz(150)), folded(7 * hertz(150)), folded(9 * hertz(150))}},
    };
    for (const Case& c : cases) {
        auto samples = rendered({{0.0, tone(c.divisor)}}, 1.1);
        std::span<const std::int16_t> steady = std::span(samples).subspan(static_cast<std::size_t>(0.1 * rate));
        double fundamental = level_at(steady, hertz(c.divisor));
        if (c.divisor >= 100) {
            // Below the band's edge the square keeps its fundamental's level.
            EXPECT_NEAR(fundamental, 4 / std::numbers::pi * amplitude, 0.03 * amplitude) << c.divisor;
        } else {
            EXPECT_GT(fundamental, amplitude * 0.5) << c.divisor;
        }
        for (double alias : c.aliases) {
            // A plain square wave would put a third of its level here.
            EXPECT_LT(level_at(steady, alias), fundamental * 1e-3) << c.divisor << " at " << alias << " Hz";
        }
        // And between them, a frequency where nothing belongs.
        EXPECT_LT(level_at(steady, 5000.0), fundamental * 1e-3) << c.divisor;
    }
}

TEST(SpeakerSynth, SkippingKeepsTheWaveInStep) {
    auto whole = rendered({{0.1, tone(1355)}, {0.7, silent}}, 0.8);
    SpeakerSynth synth(static_cast<float>(amplitude));
    synth.change(units_at(0.1), tone(1355));
    synth.change(units_at(0.7), silent);
    std::vector<std::int16_t> samples(whole.size(), 0);
    std::size_t skip_from = static_cast<std::size_t>(0.2 * rate);
    std::size_t skip_to = static_cast<std::size_t>(0.5 * rate);
    synth.render(std::span(samples).first(skip_from));
    synth.skip(static_cast<std::int64_t>(skip_to - skip_from));
    EXPECT_EQ(synth.position(), static_cast<std::int64_t>(skip_to));
    synth.render(std::span(samples).subspan(skip_to));
    // After the skip the same tone, its edges where they would have been,
    // and the same stop.
    auto tail = find_tones(std::span<const std::int16_t>(samples).subspan(skip_to), amplitude);
    auto whole_tail = find_tones(std::span<const std::int16_t>(whole).subspan(skip_to), amplitude);
    ASSERT_EQ(tail.size(), 1u);
    ASSERT_EQ(whole_tail.size(), 1u);
    EXPECT_NEAR(tail[0].end, whole_tail[0].end, 0.05);
    EXPECT_NEAR(tail[0].frequency, whole_tail[0].frequency, whole_tail[0].frequency * 1e-4);
    for (std::size_t i = skip_to + 480; i < skip_to + 4800; ++i) {
        ASSERT_EQ(samples[i] > 0, whole[i] > 0) << i;
    }
}

TEST(SpeakerSynth, ChangeTooLateForTheRenderedSamplesComesAsSoonAsItCan) {
    SpeakerSynth synth(static_cast<float>(amplitude));
    std::vector<std::int16_t> samples(9600, 0);
    synth.render(std::span(samples).first(4800));
    synth.change(units_at(0.05), tone(1355));  // already rendered
    synth.render(std::span(samples).subspan(4800));
    auto tones = find_tones(samples, amplitude);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_GE(tones[0].start, 4800.0);
    EXPECT_LT(tones[0].start, 4800.0 + SpeakerSynth::lookahead_samples + 1);
}

}  // namespace
