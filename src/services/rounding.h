#pragma once

#include <cstdint>

namespace services {

// To the nearest whole number, a half going to the even neighbour; a result
// outside the type's range (or a value that is not a number) raises Overflow.
std::int16_t round_to_int16(double value);
std::int32_t round_to_int32(double value);

// To the nearest single, ties to even; beyond the single range raises
// Overflow, below it the value underflows gradually without failure.
float round_to_single(double value);

}  // namespace services
