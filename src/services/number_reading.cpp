#include "services/number_reading.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "services/blanks.h"
#include "services/failure.h"

namespace services {

namespace {

constexpr std::size_t window_size = 128;
constexpr int significant_digit_limit = 19;
constexpr int exponent_limit = 32767;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_leading_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && is_leading_blank(text[at])) ++at;
    return at;
}

// The digit value of c in base 8 or 16, or -1.
int digit_value(char c, int base) {
    int value = -1;
    if (is_digit(c)) {
        value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    return value < base ? value : -1;
}

// A decimal number as written: up to 19 significant digits, the power of ten
// they are to be scaled by, and what the type suffixes need to know.
struct DecimalText {
    char digits[significant_digit_limit]{};
    int digit_count = 0;  // significant digits kept
    int scale = 0;        // from the position of the point and the dropped digits
    int exponent = 0;     // as written, limited to +-32767
    bool negative = false;
    bool any_digit = false;
    bool point = false;
    bool exponent_letter = false;
    int fraction_digits = 0;  // all digits written after the point
};

// The kept digits times ten to the power, if that fits in 64 bits unsigned.
bool scaled_magnitude(const DecimalText& number, int power, std::uint64_t& magnitude) {
    magnitude = 0;
    if (number.digit_count == 0) return true;
    if (power < 0 || number.digit_count + power > 20) return false;
    for (int k = 0; k < number.digit_count; ++k)
        magnitude = magnitude * 10 + static_cast<unsigned>(number.digits[k] - '0');
    for (int k = 0; k < power; ++k) {
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude)) return false;
    }
    return true;
}

// Whether the written value, times ten to the power, is a whole number in
// -limit-1 to limit. Only called where the scaled value has no fraction.
bool fits_signed(const DecimalText& number, int power, std::uint64_t limit) {
    std::uint64_t magnitude = 0;
    if (!scaled_magnitude(number, power, magnitude)) return false;
    return number.negative ? magnitude <= limit + 1 : magnitude <= limit;
}

// The correctly rounded double of the kept digits times ten to the power of
// scale plus exponent.
double decimal_value(const DecimalText& number) {
    if (number.digit_count == 0) return 0.0;  // no digit or only zeros: positive zero, whatever the sign
    int power = number.scale + number.exponent;
    char text[significant_digit_limit + 16];
    char* end = std::copy(number.digits, number.digits + number.digit_count, text);
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, power).ptr;
    double magnitude = 0.0;
    auto [ptr, error] = std::from_chars(text, end, magnitude);
    if (error == std::errc::result_out_of_range) {
        // Out of range one way or the other: a value of one or more has
        // rounded to infinity, a smaller one has underflowed to zero.
        if (number.digit_count - 1 + power >= 0) raise_failure(FailureNumber::Overflow);
        magnitude = 0.0;
    }
    return number.negative ? -magnitude : magnitude;
}

class DecimalScanner {
public:
    DecimalScanner(std::string_view text, std::size_t at) : text_(text), start_(at), at_(at) {}

    ScannedNumber scan() {
        number_.negative = take_sign();
        scan_mantissa();
        if (take_exponent_letter()) scan_exponent();
        bool read_nothing = at_ == start_;
        check_suffix(read_nothing);
        return {decimal_value(number_), at_};
    }

private:
    void skip_blanks() {
        while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
    }

    // An optional sign, blanks aside; true for a minus.
    bool take_sign() {
        skip_blanks();
        if (at_ >= text_.size() || (text_[at_] != '+' && text_[at_] != '-')) return false;
        return text_[at_++] == '-';
    }

    bool take_exponent_letter() {
        skip_blanks();
        if (at_ >= text_.size()) return false;
        char c = text_[at_];
        if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
        ++at_;
        number_.exponent_letter = true;
        return true;
    }

    void scan_mantissa() {
        for (;;) {
            skip_blanks();
            if (at_ >= text_.size()) return;
            char c = text_[at_];
            if (c == '.' && !number_.point) {
                number_.point = true;
            } else if (is_digit(c)) {
                add_digit(c);
            } else {
                return;
            }
            ++at_;
        }
    }

    void add_digit(char c) {
        number_.any_digit = true;
        if (number_.point) ++number_.fraction_digits;
        if (number_.digit_count == 0 && c == '0') {
            // A leading zero only moves the point.
            if (number_.point) --number_.scale;
        } else if (number_.digit_count < significant_digit_limit) {
            number_.digits[number_.digit_count++] = c;
            if (number_.point) --number_.scale;
        } else if (!number_.point) {
            // Dropped, not rounded, but still a place before the point.
            ++number_.scale;
        }
    }

    void scan_exponent() {
        bool negative = take_sign();
        int magnitude = 0;
        for (;;) {
            skip_blanks();
            if (at_ >= text_.size() || !is_digit(text_[at_])) break;
            magnitude = std::min(magnitude * 10 + (text_[at_] - '0'), exponent_limit + 1);
            ++at_;
        }
        magnitude = std::min(magnitude, exponent_limit);
        number_.exponent = negative ? -magnitude : magnitude;
    }

    // The character after the number, blanks aside, may be a type suffix;
    // one that does not suit the number is a type mismatch.
    void check_suffix(bool read_nothing) {
        skip_blanks();
        if (at_ >= text_.size()) return;
        bool whole = !number_.point && !number_.exponent_letter && (number_.any_digit || read_nothing);
        bool accepted = false;
        switch (text_[at_]) {
            case '#':
            case '!':
                accepted = true;
                break;
            case '%':
                accepted = whole && fits_signed(number_, number_.scale, INT16_MAX);
                break;
            case '&':
                accepted = whole && fits_signed(number_, number_.scale, INT32_MAX);
                break;
            case '@':
                accepted = !number_.exponent_letter && number_.fraction_digits <= 4 &&
                           fits_signed(number_, number_.scale + 4, INT64_MAX);
                break;
            default:
                return;  // not part of the number
        }
        if (!accepted) raise_failure(FailureNumber::TypeMismatch);
        ++at_;
    }

    std::string_view text_;
    std::size_t start_;
    std::size_t at_;
    DecimalText number_;
};

// The form after "&": "&H" hexadecimal, "&O" or a bare "&" octal. Nothing is
// skipped in it.
ScannedNumber scan_based(std::string_view text, std::size_t at) {
    int base = 8;
    if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
        base = 16;
        ++at;
    } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::uint64_t number = 0;
    for (int digit; at < text.size() && (digit = digit_value(text[at], base)) >= 0; ++at) {
        number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (number > UINT32_MAX) raise_failure(FailureNumber::Overflow);
    }
    if (negative && number != 0) raise_failure(FailureNumber::Overflow);

    // Two's complement, in 16 bits as far as they reach, else in 32 bits.
    double value = number <= UINT16_MAX ? static_cast<std::int16_t>(number) : static_cast<std::int32_t>(number);
    if (at < text.size()) {
        switch (text[at]) {
            case '#':
            case '!':
            case '@':
                ++at;
                break;
            case '%':
                if (number > UINT16_MAX) raise_failure(FailureNumber::TypeMismatch);
                ++at;
                break;
            case '&':
                // Read in 32 bits only, so &HFFFF& is 65535.
                if (number > INT32_MAX) raise_failure(FailureNumber::TypeMismatch);
                value = static_cast<double>(number);
                ++at;
                break;
            default:
                break;
        }
    }
    return {value, at};
}

}  // namespace

ScannedNumber scan_number(std::string_view text) {
    std::size_t at = skip_leading_blanks(text, 0);
    if (at < text.size() && text[at] == '&') return scan_based(text, at + 1);
    return DecimalScanner(text, at).scan();
}

double read_number(std::string_view text) {
    if (text.size() >= window_size) {
        text.remove_prefix(skip_leading_blanks(text, 0));
        text = text.substr(0, window_size);
    }
    return scan_number(text).value;
}

}  // namespace services
