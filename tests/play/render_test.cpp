#include "play/sound_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "machine/speaker/speaker_synth.h"
#include "support/tone_segments.h"
#include "tune/tune_run.h"
#include "tune_files.h"

namespace {

constexpr double amplitude = 8000;
constexpr double timer_hz = 1193180;
constexpr double clocks_per_tick = 65536;

std::vector<std::int16_t> rendered(const std::string& content, int rate, tune::TuneOutcome* outcome = nullptr) {
    TuneFile file(content);
    MemorySink sink;
    play::SoundRender render(rate, sink);
    tune::TuneRun run(file.path(), &render);
    tune::TuneOutcome end = run.run();
    render.finish(end.end_clocks);
    if (outcome != nullptr) *outcome = end;
    EXPECT_EQ(static_cast<std::int64_t>(sink.samples().size()), play::SoundRender::total_samples(rate, end.end_clocks));
    return sink.samples();
}

// The ideal square wave of the timer for an even divisor, starting high
// at start (in samples), as a band limit of the rate would carry it: its
// Fourier series up to the pass band's end, 20 kHz of 48 kHz.
double ideal_square(double t, double start, double frequency, int rate) {
    double band = 20000.0 / 48000.0 * rate;
    double phase = 2 * std::numbers::pi * frequency * (t - start) / rate;
    double sum = 0;
    for (int k = 1; k * frequency < band; k += 2) sum += std::sin(k * phase) / k;
    return amplitude * 4 / std::numbers::pi * sum;
}

struct Tone {
    int divisor;  // 0: a pause
    int ticks;
};

// Every tone against the ideal wave, in its middle away from the edges of
// its start and end; its pitch from the zero crossings; every tone and
// pause exactly its ticks long, within a sample.
TEST(SoundRender, TonesAreTheIdealBandLimitedSquareWaveForTheirTicks) {
    const std::vector<Tone> tones = {{0, 1}, {1356, 3}, {0, 2}, {2000, 1}, {0, 1}, {678, 4}, {0, 1}, {4064, 2}, {0, 1}};
    std::string music;
    for (const Tone& tone : tones) {
        for (int i = 0; i < tone.ticks; ++i) music += std::to_string(tone.divisor) + ",";
    }
    music.pop_back();
    const std::string content = dos_lines({"var:", "music:", music});

    for (int rate : {48000, 44100, 22050, 8000, 96000, 192000}) {
        SCOPED_TRACE(rate);
        auto samples = rendered(content, rate);
        const double samples_per_tick = clocks_per_tick * rate / timer_hz;
        std::vector<ToneSegment> found = find_tones(samples, amplitude);
        std::vector<ToneSegment> audible;
        for (const ToneSegment& segment : found) {
            if (segment.end - segment.start > samples_per_tick / 2) audible.push_back(segment);
        }
        std::size_t expected_tones = 0;
        for (const Tone& tone : tones)
            expected_tones += tone.divisor != 0 && timer_hz / tone.divisor < rate * 20000.0 / 48000.0;
        ASSERT_EQ(audible.size(), expected_tones);

        const double lead = play::SoundRender::lead_samples;
        double tick = 0;
        std::size_t next = 0;
        double last_end = 0;
        for (const Tone& tone : tones) {
            double start = lead + tick * samples_per_tick;
            double end = lead + (tick + tone.ticks) * samples_per_tick;
            tick += tone.ticks;
            if (tone.divisor == 0) {
                if (next > 0) {
                    EXPECT_NEAR(last_end, start, 1.0) << "a pause begins where the tone before it ends";
                }
                continue;
            }
            double frequency = timer_hz / tone.divisor;
            if (frequency >= rate * 20000.0 / 48000.0) continue;
            const ToneSegment& segment = audible[next++];
            // Half the swing is reached within a sample of its moment.
            EXPECT_NEAR(segment.start, start, 1.0) << tone.divisor;
            // The wave's last half period ends where the tick does, the level
            // falling from wherever it was.
            double half_period = tone.divisor / 2.0 * rate / timer_hz;
            EXPECT_GT(segment.end, end - half_period - 1.0) << tone.divisor;
            EXPECT_LT(segment.end, end + 1.0) << tone.divisor;
            last_end = end;
            EXPECT_NEAR(segment.frequency * rate, frequency, frequency * 1e-4) << tone.divisor;

            double squared_error = 0;
            double squared_level = 0;
            for (auto i = static_cast<std::size_t>(start) + 64; i + 64 < static_cast<std::size_t>(end); ++i) {
                double ideal = ideal_square(static_cast<double>(i), start, frequency, rate);
                squared_error += (samples[i] - ideal) * (samples[i] - ideal);
                squared_level += ideal * ideal;
            }
            EXPECT_LT(std::sqrt(squared_error / squared_level), 0.03) << tone.divisor;
        }
        EXPECT_EQ(next, audible.size());
        // The end is at rest.
        EXPECT_LT(std::abs(samples.back()), 50);
    }
}

// A tone from the tune's first moment rises in the sound as it would
// anywhere else: the samples that lead up to its first edge are there,
// and the sound starts at rest before them.
TEST(SoundRender, FirstToneRisesFromRest) {
    for (int rate : {48000, 44100, 8000}) {
        SCOPED_TRACE(rate);
        auto samples = rendered(dos_lines({"var:", "music:", "1356,1356"}), rate);
        // The synthesis on its own, the same tone from a moment a whole
        // number of samples into its output, with nothing before it.
        constexpr std::int64_t later = 1000;
        machine::SpeakerSynth model(static_cast<float>(amplitude), rate);
        const machine::SampleTiming& timing = model.timing();
        model.change((later + play::SoundRender::lead_samples) * timing.units_per_sample, {true, 1356});
        std::vector<std::int16_t> modelled(static_cast<std::size_t>(later) + 400);
        model.render(modelled);
        ASSERT_GT(samples.size(), 400u);
        EXPECT_EQ(samples[0], 0);
        for (std::size_t i = 0; i < 400; ++i) ASSERT_EQ(samples[i], modelled[later + i]) << "sample " << i;
    }
}

}  // namespace
