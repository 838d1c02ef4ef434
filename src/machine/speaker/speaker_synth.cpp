#include "machine/speaker/speaker_synth.h"

#include <algorithm>

#include "machine/speaker/output_sample.h"

namespace machine {

// The live sound keeps its timing to the unit.
static_assert(SpeakerSynth::units_per_sample == 59659 && SpeakerSynth::units_per_clock == 2400);
static_assert(SpeakerSynth::least_divisor == 60);

SpeakerSynth::SpeakerSynth(float amplitude, int rate)
    : timing_(rate),
      least_divisor_(timing_.least_divisor()),
      amplitude_(amplitude),
      corrections_(correction_cells, 0.0) {}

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
    // What the steps would have changed before the first sample is past:
    // the sudden level already holds all of each step that is to come.
    std::fill_n(correction_at(position_ - static_cast<std::int64_t>(margin_samples)), margin_samples, 0.0);
    // From there on every step given so far is wholly in the sudden level:
    // a silence is 0 exactly, and a low tone's flat stretches are flat.
    const std::int64_t settled = std::clamp<std::int64_t>(settled_ - position_, 0, count);
    double* corrections = correction_at(position_);
    std::int64_t i = 0;
    while (i < count) {
        // The stretch to the next sudden change, each sample on its own
        // (each correction left at 0 for a later sample to reuse its cell).
        std::int64_t until = count;
        if (!jumps_.empty() && jumps_.front().sample < position_ + count) {
            until = std::max(i, jumps_.front().sample - position_);
        }
        const double level = sudden_level_;
        if (std::int64_t end = std::min(until, settled); i < end) {
            auto length = static_cast<std::size_t>(end - i);
            take_output_samples(level, std::span(corrections + i, length),
                                samples.subspan(static_cast<std::size_t>(i), length));
            i = end;
        }
        if (i < until) {
            std::fill(samples.begin() + i, samples.begin() + until, to_output_sample(level));
            i = until;
        }
        if (until < count) {
            sudden_level_ = jumps_.front().level;
            jumps_.pop_front();
        }
    }
    position_ += count;
}

void SpeakerSynth::make_room(std::int64_t count) {
    // The cells this chunk's samples and steps reach must lie in the
    // buffer; when they would run past its end, the few that may still be
    // other than 0 (from the margin to the reach of the steps already
    // given) move back to its start, and the buffer goes on from there.
    std::int64_t from = position_ - static_cast<std::int64_t>(margin_samples);
    std::int64_t reach = position_ + count + lookahead_samples + BandLimitedStep::half_width_samples + 1;
    if (reach - origin_ <= static_cast<std::int64_t>(corrections_.size())) return;
    auto live = static_cast<std::ptrdiff_t>(margin_samples + lookahead_samples + BandLimitedStep::half_width_samples);
    double* first = correction_at(from);
    std::copy(first, first + live, corrections_.begin());
    std::fill(first, first + live, 0.0);
    origin_ = from;
}

void SpeakerSynth::skip(std::int64_t count) {
    if (count <= 0) return;
    std::int64_t target = position_ + count;
    advance(std::max(horizon_units_, target * timing_.units_per_sample), false);
    // The output starts again from the level the wave has reached.
    std::fill(corrections_.begin(), corrections_.end(), 0.0);
    origin_ = target - static_cast<std::int64_t>(margin_samples);
    jumps_.clear();
    sudden_level_ = level_;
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
            if (live) step(next_edge_units_, level_, to);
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
        if (live) step(change.at_units, level_, 0.0);
        level_ = 0.0;
        next_edge_units_ = never;
    } else if (!audible_ && audible) {
        // The counter starts a period afresh with its output high.
        high_ = true;
        if (live) step(change.at_units, 0.0, wave_level(true));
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

void SpeakerSynth::step(std::int64_t at_units, double from, double to) {
    std::int64_t sample = at_units / timing_.units_per_sample;
    // Its last tap is half_width_samples after the edge's sample.
    settled_ = std::max(settled_, sample + BandLimitedStep::half_width_samples + 1);
    double fraction =
        static_cast<double>(at_units % timing_.units_per_sample) / static_cast<double>(timing_.units_per_sample);
    // The impulse's first tap is half_width_samples - 1 before the edge's.
    BandLimitedStep::table().add(
        std::span<double, BandLimitedStep::width_samples>(
            correction_at(sample - (BandLimitedStep::half_width_samples - 1)), BandLimitedStep::width_samples),
        fraction, to - from);
    // The sudden step the table departs from rises at the next sample.
    jumps_.push_back({sample + 1, to});
}

}  // namespace machine
