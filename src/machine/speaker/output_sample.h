#pragma once

#include <algorithm>
#include <cstdint>

namespace machine {

// A level as a 16-bit sample: rounded half away from zero (as std::lround
// rounds) and held to the sample's range. Inline and without a library
// call, since every sample of the sound passes here: clamped first, which
// gives the same for every level, the fraction that truncation cuts off
// is exact.
constexpr std::int16_t to_output_sample(double level) {
    double clamped = std::clamp(level, -32768.0, 32767.0);
    auto whole = static_cast<int>(clamped);
    double fraction = clamped - whole;
    whole += static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
    return static_cast<std::int16_t>(whole);
}

}  // namespace machine
