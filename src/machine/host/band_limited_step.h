#pragma once

#include <array>
#include <span>

namespace host {

// The impulse that turns a sudden step of the speaker level into one the
// 48 kHz output can carry: a windowed sinc, tabled at fractional sample
// offsets. Adding an edge's step times this impulse into a buffer of
// differences, then summing that buffer, gives the step band-limited:
// nothing above the output's Nyquist frequency folds back as an alias.
class BandLimitedStep {
public:
    // Samples the impulse reaches on each side of the edge.
    static constexpr int half_width = 32;
    static constexpr int width = 2 * half_width;

    static const BandLimitedStep& table();

    // Adds step times the impulse of an edge that lies fraction (0 to 1)
    // of a sample after the sample at index half_width - 1 of deltas.
    void add(std::span<float, width> deltas, double fraction, float step) const;

private:
    static constexpr int phases = 64;  // between them the impulse is interpolated

    BandLimitedStep();

    // Row p is the impulse for the edge p / phases of a sample late; each
    // row sums to 1, so the summed steps come out at their full height.
    std::array<std::array<float, width>, phases + 1> rows_{};
};

}  // namespace host
