// read_number against the standard library's correctly rounded conversion,
// over generated decimal texts of at most 19 significant digits written with
// blanks, signs, points and exponents in all the ways the reader allows.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

#include "services/failure.h"
#include "services/number_reading.h"

namespace {

using services::Failure;
using services::FailureNumber;

// One generated number: the text read_number gets, and the same number
// written plainly for the reference conversion.
struct Sample {
    std::string text;
    std::string plain;
    bool all_zeros = false;
};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    Sample next() {
        Sample sample;
        text_.clear();
        blanks(3);
        int sign = pick(3);
        if (sign > 0) {
            put(sign == 1 ? '+' : '-');
            if (sign == 2) sample.plain += '-';
        }

        // Significant digits, some of them on either side of the point, and
        // leading zeros that do not count.
        int count = 1 + pick(19);
        sample.all_zeros = pick(20) == 0;
        std::string digits;
        for (int k = 0; k < count; ++k) {
            char digit = static_cast<char>('0' + pick(10));
            if (k == 0 && !sample.all_zeros && digit == '0') digit = '1';
            if (sample.all_zeros) digit = '0';
            digits += digit;
        }
        std::string mantissa;
        switch (pick(3)) {
            case 0:  // no point
                mantissa = std::string(static_cast<std::size_t>(pick(3)), '0') + digits;
                break;
            case 1: {  // a point among the digits, before them or after them
                auto at = static_cast<std::size_t>(pick(count + 1));
                mantissa = std::string(static_cast<std::size_t>(pick(2)), '0') + digits.substr(0, at) + "." +
                           digits.substr(at);
                break;
            }
            default:  // zeros after the point before the first significant digit
                mantissa = (pick(2) ? "0." : ".") + std::string(static_cast<std::size_t>(pick(30)), '0') + digits;
                break;
        }
        for (char c : mantissa) {
            put(c);
            blanks(1);
        }
        std::string plain_mantissa = mantissa;
        if (plain_mantissa.front() == '.') plain_mantissa = "0" + plain_mantissa;
        sample.plain += plain_mantissa;

        if (pick(5) != 0) {
            put("eEdD"[pick(4)]);
            blanks(1);
            int exponent = exponent_value();
            int written_sign = pick(3);
            if (exponent < 0 || written_sign == 2) {
                put('-');
                exponent = -std::abs(exponent);
            } else if (written_sign == 1) {
                put('+');
            }
            blanks(1);
            std::string exponent_digits =
                std::string(static_cast<std::size_t>(pick(2)), '0') + std::to_string(std::abs(exponent));
            for (char c : exponent_digits) {
                put(c);
                blanks(1);
            }
            sample.plain += 'e';
            sample.plain += std::to_string(exponent);
        }
        // Something that cannot continue the number.
        constexpr const char* tails[] = {"", "", ",1", "x9", "#", "!", " ;", "\t=3"};
        text_ += tails[pick(8)];
        sample.text = text_;
        return sample;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Mostly near the ends of the double range, where overflow, gradual
    // underflow and zero meet.
    int exponent_value() {
        switch (pick(4)) {
            case 0:
                return 290 + pick(40);
            case 1:
                return -345 + pick(45);
            case 2:
                return -30 + pick(61);
            default:
                return -400 + pick(800);
        }
    }

    void put(char c) { text_ += c; }
    void blanks(int most) {
        if (pick(4) != 0) return;
        for (int k = pick(most) + 1; k > 0; --k) text_ += " \t\r\n"[pick(4)];
    }

    std::mt19937_64 random_;
    std::string text_;
};

std::string described(bool overflow, double value) {
    if (overflow) return "Overflow";
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

// The reference reading: the correctly rounded double, or Overflow.
struct Expected {
    bool overflow = false;
    double value = 0.0;
};

Expected reference(const Sample& sample) {
    if (sample.all_zeros) return {false, 0.0};  // positive zero whatever the sign
    double value = 0.0;
    const char* begin = sample.plain.data();
    auto [end, error] = std::from_chars(begin, begin + sample.plain.size(), value);
    EXPECT_EQ(end, begin + sample.plain.size()) << sample.plain;
    if (error == std::errc()) return {false, value};
    // Out of range one way or the other; strtod says which.
    errno = 0;
    double direction = std::strtod(sample.plain.c_str(), nullptr);
    if (std::isinf(direction)) return {true, 0.0};
    return {false, std::copysign(0.0, direction)};
}

TEST(ReadNumberDifferential, AgreesWithACorrectlyRoundedConversion) {
    Generator generator(0x5eed'2025'0001);
    constexpr int sample_count = 150'000;
    int mismatches = 0;
    int overflows = 0;
    int subnormals = 0;
    for (int k = 0; k < sample_count; ++k) {
        Sample sample = generator.next();
        ASSERT_LT(sample.text.size(), 128u);
        Expected expected = reference(sample);
        bool overflowed = false;
        double value = 0.0;
        try {
            value = services::read_number(sample.text);
        } catch (const Failure& failure) {
            overflowed = failure.number() == FailureNumber::Overflow;
            if (!overflowed) ADD_FAILURE() << "raised " << failure.message() << " for \"" << sample.text << '"';
        }
        overflows += expected.overflow;
        subnormals += std::fpclassify(expected.value) == FP_SUBNORMAL;
        bool same = overflowed == expected.overflow &&
                    (overflowed || std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected.value));
        if (!same && ++mismatches <= 10) {
            ADD_FAILURE() << "\"" << sample.text << "\" (" << sample.plain << "): read " << described(overflowed, value)
                          << ", expected " << described(expected.overflow, expected.value);
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The generator reaches the ends of the range it is meant to reach.
    EXPECT_GT(overflows, sample_count / 50);
    EXPECT_GT(subnormals, sample_count / 100);
}

}  // namespace
