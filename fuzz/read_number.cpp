// Any text at all, read as a number: either a finite value or one of the
// two failures a number text can raise, never a crash or a read beyond the
// text. Appending a byte that cannot continue a number changes nothing while
// the text stays under the 128-byte window.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "services/failure.h"
#include "services/number_reading.h"

namespace {

using services::FailureNumber;

// The value, or the failure raised instead.
struct Outcome {
    double value = 0.0;
    std::optional<FailureNumber> failure;

    // The same failure, or the same value to the bit.
    bool operator==(const Outcome& other) const {
        if (failure || other.failure) return failure == other.failure;
        return std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(other.value);
    }
};

Outcome read(std::string_view text) {
    try {
        return {services::read_number(text), std::nullopt};
    } catch (const services::Failure& failure) {
        return {0.0, failure.number()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Outcome outcome = read(text);
    if (outcome.failure) {
        if (*outcome.failure != FailureNumber::Overflow && *outcome.failure != FailureNumber::TypeMismatch)
            std::abort();
    } else if (!std::isfinite(outcome.value)) {
        std::abort();
    }
    if (size < 127) {
        std::string longer(text);
        longer += '\x01';
        if (!(read(longer) == outcome)) std::abort();
    }
    return 0;
}
