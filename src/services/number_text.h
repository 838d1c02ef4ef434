#pragma once

#include <cstdint>
#include <string>

namespace services {

// A space for zero and positive values, "-" for negative ones, then the
// decimal digits: 7 gives " 7", -32768 gives "-32768".
std::string int_to_text(std::int16_t value);

// The sign character (space or "-"), then the value rounded to fifteen
// significant digits: in fixed form without a leading zero (" .5", " 440")
// while it fits in fifteen digit places, otherwise as " 1.5D+20". Values
// that are not finite never arise under the program's arithmetic; they raise
// Overflow like the operation that would have produced them.
std::string double_to_text(double value);

}  // namespace services
