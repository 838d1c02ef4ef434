#include "machine/speaker/speaker_synth.h"

#include <algorithm>

#include "machine/speaker/output_sample.h"

namespace machine {

// The live sound keeps its timing to the unit.
static_assert(SpeakerSynth::units_per_sample == 59659 && SpeakerSynth::units_per_clock == 2400);
static_assert(SpeakerSynth::least_divisor == 60);

SpeakerSynth::SpeakerSynth(float amplitude, int rate)
    : timing_(rate), least_divisor_(timing_.least_divisor()), amplitude_(amplitude), deltas_(delta_cells, 0.0) {}

void SpeakerSynth::change(std::int64_t at_units, SpeakerSignal signal) {
    at_units = std::max(at_units, horizon_units_);
    if (!changes_.empty()) at_units = std::max(at_units, changes_.back().at_units);
    changes_.push_back({at_units, signal});
}

void SpeakerSynth::render(std::span<std::int16_t> samples) {
    while (!samples.empty()) {
        std::size_t count = std::min(samples.size(), chunk_samples);
        render_chunk(samples.first(count));
        samples = samples.subspan(count);
    }
}

void SpeakerSynth::render_chunk(std::span<std::int16_t> samples) {
    auto count = static_cast<std::int64_t>(samples.size());
    make_room(count);
    advance((position_ + count + lookahead_samples) * timing_.units_per_sample, true);
    // Each delta is taken once and left at 0 for a later sample to reuse
    // its cell. (A local sum: the deltas are doubles too, and the compiler
    // would have to store the member at every sample in case they overlap.)
    double sum = sum_;
    // Whatever the steps put before the first sample is already part of
    // its level.
    double* margin = delta_at(position_ - static_cast<std::int64_t>(margin_samples));
    for (std::size_t i = 0; i < margin_samples; ++i) {
        sum += margin[i];
        margin[i] = 0.0;
    }
    // Once the last step has passed, the level is known exactly: a silence
    // is 0, whatever rounding the tone before it left behind. No step
    // reaches past that sample, so its deltas are 0 already.
    const auto settled = static_cast<std::size_t>(std::clamp<std::int64_t>(settled_ - position_, 0, count));
    double* deltas = delta_at(position_);
    for (std::size_t i = 0; i < settled; ++i) {
        sum += deltas[i];
        deltas[i] = 0.0;
        samples[i] = to_output_sample(sum);
    }
    if (settled < samples.size()) {
        sum = level_;
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(settled), samples.end(), to_output_sample(sum));
    }
    sum_ = sum;
    position_ += count;
}

void SpeakerSynth::make_room(std::int64_t count) {
    // The cells this chunk's samples and steps reach must lie in the
    // buffer; when they would run past its end, the few that may still be
    // other than 0 (from the margin to the reach of the steps already
    // given) move back to its start, and the buffer goes on from there.
    std::int64_t from = position_ - static_cast<std::int64_t>(margin_samples);
    std::int64_t reach = position_ + count + lookahead_samples + BandLimitedStep::half_width_samples + 1;
    if (reach - origin_ <= static_cast<std::int64_t>(deltas_.size())) return;
    auto live = static_cast<std::ptrdiff_t>(margin_samples + lookahead_samples + BandLimitedStep::half_width_samples);
    double* first = delta_at(from);
    std::copy(first, first + live, deltas_.begin());
    std::fill(first, first + live, 0.0);
    origin_ = from;
}

void SpeakerSynth::skip(std::int64_t count) {
    if (count <= 0) return;
    std::int64_t target = position_ + count;
    advance(std::max(horizon_units_, target * timing_.units_per_sample), false);
    // The output starts again from the level the wave has reached.
    std::fill(deltas_.begin(), deltas_.end(), 0.0);
    origin_ = target - static_cast<std::int64_t>(margin_samples);
    sum_ = level_;
    settled_ = target;
    position_ = target;
}

void SpeakerSynth::advance(std::int64_t until_units, bool live) {
    for (;;) {
        std::int64_t edge_at = audible_ ? next_edge_units_ : never;
        std::int64_t change_at = changes_.empty() ? never : changes_.front().at_units;
        if (std::min(edge_at, change_at) >= until_units) break;
        if (edge_at <= change_at) {
            if (!live) {
                // Whole periods at a time: the edges themselves are not wanted.
                std::int64_t period = static_cast<std::int64_t>(signal_.divisor) * timing_.units_per_clock;
                std::int64_t limit = std::min(change_at, until_units);
                next_edge_units_ += (limit - 1 - next_edge_units_) / period * period;
            }
            high_ = !high_;
            double to = wave_level(high_);
            if (live) step(next_edge_units_, to - level_);
            level_ = to;
            next_edge_units_ += half_period(high_);
        } else {
            apply(changes_.front(), live);
            changes_.pop_front();
        }
    }
    horizon_units_ = std::max(horizon_units_, until_units);
}

void SpeakerSynth::apply(const Change& change, bool live) {
    bool audible = change.signal.sounding && change.signal.divisor >= least_divisor_;
    signal_ = change.signal;
    if (audible_ && !audible) {
        if (live) step(change.at_units, -level_);
        level_ = 0.0;
        next_edge_units_ = never;
    } else if (!audible_ && audible) {
        // The counter starts a period afresh with its output high.
        high_ = true;
        if (live) step(change.at_units, wave_level(true));
        level_ = wave_level(true);
        next_edge_units_ = change.at_units + half_period(true);
    }
    // A new divisor while sounding takes over at the next edge, as the
    // timer loads it then: the wave goes on without a gap.
    audible_ = audible;
}

std::int64_t SpeakerSynth::half_period(bool high) const {
    // Mode 3 with an odd count is high one clock longer than it is low.
    std::uint32_t clocks = high ? (signal_.divisor + 1) / 2 : signal_.divisor / 2;
    return static_cast<std::int64_t>(clocks) * timing_.units_per_clock;
}

double SpeakerSynth::wave_level(bool high) const {
    // That longer high clock of an odd count would put a DC of amplitude /
    // divisor into the tone: the wave sits that much lower instead, so
    // that whole periods sum to nothing and the tone's end leaves nothing
    // behind to drain away.
    double offset = signal_.divisor % 2 == 1 ? static_cast<double>(amplitude_) / signal_.divisor : 0.0;
    return (high ? amplitude_ : -amplitude_) - offset;
}

void SpeakerSynth::step(std::int64_t at_units, double height) {
    std::int64_t sample = at_units / timing_.units_per_sample;
    // Its last tap is half_width_samples after the edge's sample.
    settled_ = std::max(settled_, sample + BandLimitedStep::half_width_samples + 1);
    double fraction =
        static_cast<double>(at_units % timing_.units_per_sample) / static_cast<double>(timing_.units_per_sample);
    // The impulse's first tap is half_width_samples - 1 before the edge's.
    BandLimitedStep::table().add(
        std::span<double, BandLimitedStep::width_samples>(delta_at(sample - (BandLimitedStep::half_width_samples - 1)),
                                                          BandLimitedStep::width_samples),
        fraction, height);
}

}  // namespace machine
