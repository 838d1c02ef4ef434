#include "machine/speaker/band_limited_step_formula.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace machine {

namespace {

constexpr double cutoff =  // of the sample rate
    static_cast<double>(BandLimitedStep::pass_band_numerator) / BandLimitedStep::pass_band_denominator;

// Blackman-Harris: side lobes below -90 dB, far under what an alias may be.
double window(double x) {  // x from -1 to 1
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    double phase = std::numbers::pi * (x + 1.0);
    return a0 - a1 * std::cos(phase) + a2 * std::cos(2 * phase) - a3 * std::cos(3 * phase);
}

double impulse(double t_samples) {  // from the edge
    double limit = BandLimitedStep::half_width_samples;
    if (std::abs(t_samples) >= limit) return 0.0;
    double x = 2.0 * cutoff * t_samples;
    double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    return 2.0 * cutoff * sinc * window(t_samples / limit);
}

// The impulse over one sample's span, by Simpson's rule: what a band-
// limited step rises by during it.
double rise_over(double from, double to) {
    constexpr int pieces = 32;
    double width = (to - from) / pieces;
    double sum = impulse(from) + impulse(to);
    for (int i = 1; i < pieces; ++i) sum += impulse(from + i * width) * (i % 2 == 1 ? 4.0 : 2.0);
    return sum * width / 3.0;
}

}  // namespace

BandLimitedStep::Rows band_limited_step_rows() {
    constexpr int phases = BandLimitedStep::phases;
    constexpr int width_samples = BandLimitedStep::width_samples;
    constexpr int half_width_samples = BandLimitedStep::half_width_samples;
    BandLimitedStep::Rows rows{};
    for (int p = 0; p <= phases; ++p) {
        double late = static_cast<double>(p) / phases;
        std::array<double, width_samples> taps{};
        double sum = 0.0;
        for (int i = 0; i < width_samples; ++i) {
            // Tap i lands i - (half_width_samples - 1) samples after the edge's
            // sample: the rise from the sample before it to it, so that
            // summing the taps gives each sample the step's level at its
            // own moment (summing the impulse itself would not).
            double after = static_cast<double>(i - (half_width_samples - 1)) - late;
            taps[static_cast<std::size_t>(i)] = rise_over(after - 1.0, after);
            sum += taps[static_cast<std::size_t>(i)];
        }
        // The step is the taps summed, and reaches 1 by the last; the
        // sudden step rises at tap half_width_samples, the sample after
        // the edge's.
        double level = 0.0;
        for (int i = 0; i < width_samples; ++i) {
            level += taps[static_cast<std::size_t>(i)] / sum;
            rows[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] =
                level - (i >= half_width_samples ? 1.0 : 0.0);
        }
    }
    return rows;
}

}  // namespace machine
