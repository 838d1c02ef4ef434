#pragma once

#include <cstdint>
#include <deque>
#include <numeric>
#include <span>
#include <vector>

#include "machine/io_ports.h"
#include "machine/sample_rate.h"
#include "machine/speaker/band_limited_step.h"
#include "machine/speaker/speaker_hardware.h"

namespace machine {

// One time line for the samples of a rate and the timer's clocks: units
// that divide both a sample and a timer clock exactly, so edges never
// drift, whatever the rate.
struct SampleTiming {
    static constexpr std::int64_t timer_hz = timer_clock_hz;

    int sample_rate;
    std::int64_t units_per_sample;
    std::int64_t units_per_clock;

    constexpr explicit SampleTiming(int rate)
        : sample_rate(rate),
          units_per_sample(timer_hz / std::gcd(timer_hz, std::int64_t{rate})),
          units_per_clock(rate / std::gcd(timer_hz, std::int64_t{rate})) {}

    constexpr std::int64_t units_per_second() const { return units_per_sample * sample_rate; }
    // A tone above the pass band of the band-limited steps would come out
    // as the clicks of its start and end alone, its wave filtered away: a
    // smaller divisor than this is silence.
    constexpr std::uint32_t least_divisor() const {
        std::int64_t band = std::int64_t{sample_rate} * BandLimitedStep::pass_band_numerator;
        return static_cast<std::uint32_t>((timer_hz * BandLimitedStep::pass_band_denominator + band - 1) / band);
    }
};

// Turns the speaker's changes, each at its moment, into samples: the
// timer's square wave while it sounds, level 0 while it is silent, every
// edge a band-limited step. The live sound runs at 48 kHz; a recording
// may take any rate.
class SpeakerSynth {
public:
    static constexpr int sample_rate = default_sample_rate;
    static constexpr std::int64_t timer_hz = SampleTiming::timer_hz;
    // 1193180 and 48000 share the factor 20: a sample is 59659 units, a
    // timer clock 2400.
    static constexpr SampleTiming live_timing{sample_rate};
    static constexpr std::int64_t units_per_sample = live_timing.units_per_sample;
    static constexpr std::int64_t units_per_clock = live_timing.units_per_clock;
    static constexpr std::int64_t units_per_second = live_timing.units_per_second();
    // Samples past the rendered ones whose changes must be known: an edge
    // reaches that far back.
    static constexpr std::int64_t lookahead_samples = BandLimitedStep::half_width_samples;
    static constexpr std::uint32_t least_divisor = live_timing.least_divisor();

    explicit SpeakerSynth(float amplitude = 8000.0f, int rate = sample_rate);

    const SampleTiming& timing() const { return timing_; }

    // The speaker becomes signal at that moment, in timing()'s units from
    // sample 0.
    // Changes come in time order; one too late for what was rendered
    // already takes effect as early as it still can.
    void change(std::int64_t at_units, SpeakerSignal signal);

    // The next samples. Every change before position() + samples.size() +
    // lookahead_samples must have been given.
    void render(std::span<std::int16_t> samples);

    // Moves on by count samples without producing them, as when the
    // output could not take them: the wave goes on where it would be.
    void skip(std::int64_t count);

    // Samples rendered or skipped so far.
    std::int64_t position() const { return position_; }

private:
    struct Change {
        std::int64_t at_units;
        SpeakerSignal signal;
    };
    // A sudden change of the level, the band-limited step's own aside.
    struct Jump {
        std::int64_t sample;
        double level;
    };

    static constexpr std::int64_t never = INT64_MAX;
    static constexpr std::size_t chunk_samples = 512;  // rendered at a time
    static constexpr std::size_t margin_samples = BandLimitedStep::half_width_samples;
    // Room for several chunks, so that moving the live corrections back to the
    // start is seldom.
    static constexpr std::size_t correction_cells = 4 * chunk_samples;

    // Edges and changes before that moment, their steps given only when
    // live.
    void advance(std::int64_t until_units, bool live);
    void apply(const Change& change, bool live);
    void step(std::int64_t at_units, double from, double to);
    std::int64_t half_period(bool high) const;
    double wave_level(bool high) const;
    void render_chunk(std::span<std::int16_t> samples);
    void make_room(std::int64_t count);
    double* correction_at(std::int64_t sample) { return corrections_.data() + (sample - origin_); }

    SampleTiming timing_;
    std::uint32_t least_divisor_;
    float amplitude_;
    std::deque<Change> changes_;
    SpeakerSignal signal_{};
    bool audible_ = false;
    double level_ = 0.0;  // before band-limiting
    bool high_ = false;
    std::int64_t next_edge_units_ = never;
    std::int64_t horizon_units_ = 0;  // edges before this are stepped
    std::int64_t position_ = 0;
    // The output is the sudden level, changing at the jumps to come, plus
    // at each sample how far the band-limited steps around it stand from
    // the sudden ones: the cell of a sample at its distance from origin_,
    // from position_ - margin_samples on (the margin takes the reach of
    // edges right after a start or a skip), and 0 wherever no step reaches.
    double sudden_level_ = 0.0;
    std::deque<Jump> jumps_;
    std::vector<double> corrections_;
    std::int64_t origin_ = -static_cast<std::int64_t>(margin_samples);
    // From this sample on, every step given so far is wholly in the sudden
    // level.
    std::int64_t settled_ = 0;
};

}  // namespace machine
