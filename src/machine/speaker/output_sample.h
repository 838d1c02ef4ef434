#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace machine {

// A level as a 16-bit sample: rounded half away from zero (as std::lround
// rounds) and held to the sample's range. Inline and without a library
// call or a branch, since every sample of the sound passes here: what is
// added before the cut is the largest double below a half, so that the
// largest level below a half is not carried up to the next whole; over
// the sample's range, the sum is then rounded right in every case.
inline std::int16_t to_output_sample(double level) {
    constexpr double below_half = 0.49999999999999994;
    double clamped = std::clamp(level, -32768.0, 32767.0);
    return static_cast<std::int16_t>(static_cast<int>(clamped + std::copysign(below_half, clamped)));
}

}  // namespace machine
