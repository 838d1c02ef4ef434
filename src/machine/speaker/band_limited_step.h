#pragma once

#include <array>
#include <span>

namespace machine {

// A sudden step of the speaker level as a sampled output can carry it:
// the step filtered by a windowed sinc, tabled for edges at fractional
// sample offsets as how far it stands from the sudden step at each sample
// around the edge. Adding an edge's height times these to the sudden
// level gives the step band-limited: nothing above the output's Nyquist
// frequency folds back as an alias. Each sample is worked out on its own,
// so no error of one builds up in the next.
class BandLimitedStep {
public:
    // Samples the step's filter reaches on each side of the edge.
    static constexpr int half_width_samples = 32;
    static constexpr int width_samples = 2 * half_width_samples;
    static constexpr int phases = 256;  // edges between them are interpolated

    // The pass band ends a little below the Nyquist frequency, at 5/12 of
    // the rate (20 kHz of 48 kHz), so that the window's transition is over
    // by then. As a share of the rate it serves every rate alike.
    static constexpr int pass_band_numerator = 5;
    static constexpr int pass_band_denominator = 12;

    // Row p is for the edge p / phases of a sample late, from the sample
    // half_width_samples - 1 before the edge's on: the filtered step
    // (from 0 to 1) less the sudden one, which is taken to rise at the
    // sample after the edge's. Doubles, so that a row is its step to the
    // last bit a sample can show.
    using Rows = std::array<std::array<double, width_samples>, phases + 1>;

    static const BandLimitedStep& table();

    // Adds what an edge of height step that lies fraction (0 to 1) of a
    // sample after the sample at index half_width_samples - 1 of
    // corrections departs from a sudden step at each of them.
    void add(std::span<double, width_samples> corrections, double fraction, double step) const;

    const Rows& rows() const { return rows_; }

private:
    constexpr explicit BandLimitedStep(const Rows& rows) : rows_(rows) {}

    Rows rows_;
};

}  // namespace machine
