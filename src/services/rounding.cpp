#include "services/rounding.h"

#include <cmath>

#include "services/failure.h"

namespace services {

namespace {

// Independent of the rounding mode in force, and exact: a double's distance
// from its floor is itself a double.
double round_half_even(double value) {
    if (!std::isfinite(value)) raise_failure(FailureNumber::Overflow);
    double below = std::floor(value);
    double fraction = value - below;
    if (fraction > 0.5) return below + 1.0;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

template <typename Int>
Int round_within(double value, double lowest, double highest) {
    double rounded = round_half_even(value);
    if (rounded < lowest || rounded > highest) raise_failure(FailureNumber::Overflow);
    return static_cast<Int>(rounded);
}

// The largest single plus half a unit in its last place: from here on a
// double rounds to infinity.
constexpr double single_overflow = 0x1.ffffffp127;

}  // namespace

std::int16_t round_to_int16(double value) { return round_within<std::int16_t>(value, INT16_MIN, INT16_MAX); }

std::int32_t round_to_int32(double value) { return round_within<std::int32_t>(value, INT32_MIN, INT32_MAX); }

float round_to_single(double value) {
    if (std::isnan(value) || std::fabs(value) >= single_overflow) raise_failure(FailureNumber::Overflow);
    return static_cast<float>(value);
}

}  // namespace services
