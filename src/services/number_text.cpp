#include "services/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "services/failure.h"

namespace services {

std::string int_to_text(std::int16_t value) {
    // Widened first, so that -32768 has a magnitude.
    int magnitude = std::abs(static_cast<int>(value));
    std::string text(1, value < 0 ? '-' : ' ');
    text += std::to_string(magnitude);
    return text;
}

namespace {

constexpr int shown_digits = 15;

// The value as at most fifteen significant digits d1...dn (d1 not zero, no
// trailing zeros) and the decimal exponent of d1.
struct Decimal {
    std::array<char, shown_digits> digits;
    int count;
    int exponent;
};

// Sixteen digits are taken from the exact value first, and the sixteenth
// alone then decides the fifteenth. The double rounding is on purpose: it is
// what makes 0.12345678901234549 show as .123456789012346.
Decimal shown_decimal(double magnitude) {
    // "d.ddddddddddddddde+ddd": sixteen significant digits of the exact value.
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific,
                                shown_digits);

    Decimal decimal{};
    decimal.digits[0] = buffer[0];
    for (int i = 1; i < shown_digits; ++i) decimal.digits[i] = buffer[i + 1];
    char sixteenth = buffer[shown_digits + 1];
    const char* exponent = buffer.data() + shown_digits + 3;  // past the 'e'
    int exponent_magnitude = 0;
    for (const char* p = exponent + 1; p < result.ptr; ++p) exponent_magnitude = exponent_magnitude * 10 + (*p - '0');
    decimal.exponent = *exponent == '-' ? -exponent_magnitude : exponent_magnitude;

    if (sixteenth >= '5') {
        int i = shown_digits - 1;
        while (i >= 0 && decimal.digits[i] == '9') decimal.digits[i--] = '0';
        if (i >= 0) {
            ++decimal.digits[i];
        } else {
            decimal.digits[0] = '1';
            ++decimal.exponent;
        }
    }
    decimal.count = shown_digits;
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
    return decimal;
}

}  // namespace

std::string double_to_text(double value) {
    if (!std::isfinite(value)) raise_failure(FailureNumber::Overflow);

    if (value == 0) return " 0";  // -0 too: zero is never negative
    std::string text(1, value < 0 ? '-' : ' ');

    Decimal decimal = shown_decimal(std::fabs(value));
    const int n = decimal.count;
    const int e = decimal.exponent - (n - 1);  // the value is d1...dn times ten to the e
    const char* digits = decimal.digits.data();

    if (e >= -shown_digits && e <= shown_digits && n + e <= shown_digits) {
        if (n + e <= 0) {
            text += '.';
            text.append(-(n + e), '0');
            text.append(digits, n);
        } else if (e >= 0) {
            text.append(digits, n);
            text.append(e, '0');
        } else {
            text.append(digits, n + e);
            text += '.';
            text.append(digits + n + e, -e);
        }
        return text;
    }

    text += digits[0];
    if (n > 1) {
        text += '.';
        text.append(digits + 1, n - 1);
    }
    text += 'D';
    text += decimal.exponent < 0 ? '-' : '+';
    int magnitude = std::abs(decimal.exponent);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

}  // namespace services
