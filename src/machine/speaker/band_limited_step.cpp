#include "machine/speaker/band_limited_step.h"

#include <cstddef>

namespace machine {

const BandLimitedStep& BandLimitedStep::table() {
    // Tabled by the build from the filter (band_limited_step_formula.cpp),
    // so the first sound costs no computing.
    static constexpr BandLimitedStep built{
#include "band_limited_step_rows.inc"
    };
    return built;
}

namespace {

// Where the processor has AVX2, four taps at a time instead of two: the
// same operations on each (no fused multiply-add), so the same sound.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void add_between(double* corrections, const double* early, const double* late, double early_step, double late_step) {
    // Unrolled: the loop's own count and jump were a quarter of the work.
#pragma GCC unroll 8
    for (std::size_t i = 0; i < static_cast<std::size_t>(BandLimitedStep::width_samples); ++i) {
        corrections[i] += early_step * early[i] + late_step * late[i];
    }
}

}  // namespace

void BandLimitedStep::add(std::span<double, width_samples> corrections, double fraction, double step) const {
    double scaled = fraction * phases;
    int row = static_cast<int>(scaled);
    if (row >= phases) row = phases - 1;
    if (row < 0) row = 0;
    double weight = scaled - row;
    add_between(corrections.data(), rows_[static_cast<std::size_t>(row)].data(),
                rows_[static_cast<std::size_t>(row) + 1].data(), step * (1.0 - weight), step * weight);
}

}  // namespace machine
