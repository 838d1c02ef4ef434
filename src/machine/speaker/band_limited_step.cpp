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

void BandLimitedStep::add(std::span<double, width_samples> corrections, double fraction, double step) const {
    double scaled = fraction * phases;
    int row = static_cast<int>(scaled);
    if (row >= phases) row = phases - 1;
    if (row < 0) row = 0;
    double weight = scaled - row;
    const auto& early = rows_[static_cast<std::size_t>(row)];
    const auto& late = rows_[static_cast<std::size_t>(row) + 1];
    double early_step = step * (1.0 - weight);
    double late_step = step * weight;
    // Unrolled: the loop's own count and jump were a quarter of the work.
#pragma GCC unroll 8
    for (std::size_t i = 0; i < static_cast<std::size_t>(width_samples); ++i) {
        corrections[i] += early_step * early[i] + late_step * late[i];
    }
}

}  // namespace machine
