#include "services/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "services/failure.h"

namespace {

using services::double_to_text;
using services::FailureNumber;
using services::int_to_text;

struct IntCase {
    std::int16_t value;
    const char* text;
};

class IntToText : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntToText, WritesSignPlaceAndDigits) {
    EXPECT_EQ(int_to_text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, IntToText,
                         ::testing::Values(IntCase{7, " 7"}, IntCase{0, " 0"}, IntCase{-5, "-5"},
                                           IntCase{10, " 10"}, IntCase{-32768, "-32768"},
                                           IntCase{32767, " 32767"}));

struct DoubleCase {
    double value;
    const char* text;
};

class DoubleToText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleToText, WritesTheShownDigits) {
    EXPECT_EQ(double_to_text(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    FixedForm, DoubleToText,
    ::testing::Values(DoubleCase{44.5, " 44.5"}, DoubleCase{440, " 440"}, DoubleCase{881, " 881"},
                      DoubleCase{0.1, " .1"}, DoubleCase{-0.5, "-.5"}, DoubleCase{0.001, " .001"},
                      DoubleCase{0.0, " 0"}, DoubleCase{-0.0, " 0"}, DoubleCase{2.0 / 3.0, " .666666666666667"},
                      DoubleCase{1e14, " 100000000000000"}, DoubleCase{1e-15, " .000000000000001"},
                      DoubleCase{123456789012345.0, " 123456789012345"},
                      DoubleCase{0.00001234, " .00001234"},
                      // A single-precision note frequency widened to double.
                      DoubleCase{static_cast<double>(523.3f), " 523.299987792969"},
                      // Sixteen nines round up through every digit.
                      DoubleCase{9.999999999999995, " 10"}));

INSTANTIATE_TEST_SUITE_P(
    ExponentForm, DoubleToText,
    ::testing::Values(DoubleCase{1e20, " 1D+20"}, DoubleCase{1e15, " 1D+15"}, DoubleCase{1e-16, " 1D-16"},
                      DoubleCase{1e100, " 1D+100"}, DoubleCase{-2.5e-100, "-2.5D-100"},
                      DoubleCase{1234567890123456.0, " 1.23456789012346D+15"},
                      // Rounds up into the sixteenth digit place.
                      DoubleCase{999999999999999.5, " 1D+15"},
                      // Fifteen digits, but the last of them lies below 1E-15.
                      DoubleCase{1.234567890123456e-5, " 1.23456789012346D-05"},
                      DoubleCase{std::numeric_limits<double>::max(), " 1.79769313486232D+308"},
                      DoubleCase{std::numeric_limits<double>::denorm_min(), " 4.94065645841247D-324"}));

TEST(DoubleToTextRounding, SixteenthDigitAloneDecidesTheFifteenth) {
    // 0.1234567890123454999... is 0.1234567890123455 to sixteen digits, and
    // that five rounds the fifteenth digit up.
    EXPECT_EQ(double_to_text(0.12345678901234549), " .123456789012346");
    EXPECT_EQ(double_to_text(0.12345678901234539), " .123456789012345");
}

TEST(DoubleToTextRounding, ValuesThatAreNotFiniteOverflow) {
    for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        try {
            double_to_text(value);
            ADD_FAILURE() << "no failure for " << value;
        } catch (const services::Failure& failure) {
            EXPECT_EQ(failure.number(), FailureNumber::Overflow);
        }
    }
}

// The same rule worked out another way: sixteen digits from printf, integer
// rounding to fifteen, and one integer-part/fraction-part split for every
// fixed form.
std::string reference_text(double value) {
    std::string sign = value < 0 ? "-" : " ";
    if (value == 0) return " 0";
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.15e", std::fabs(value));
    long long sixteen = (printed[0] - '0');
    for (int i = 2; i <= 16; ++i) sixteen = sixteen * 10 + (printed[i] - '0');
    int exponent = std::atoi(printed + 18);
    long long fifteen = sixteen / 10 + (sixteen % 10 >= 5 ? 1 : 0);
    if (fifteen == 1000000000000000LL) {
        fifteen = 100000000000000LL;
        ++exponent;
    }
    std::string digits = std::to_string(fifteen);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int n = static_cast<int>(digits.size());
    int e = exponent - (n - 1);

    if (e < -15 || e > 15 || n + e > 15) {
        char text[64];
        std::snprintf(text, sizeof text, "%c%s%sD%c%02d", digits[0], n > 1 ? "." : "", digits.c_str() + 1,
                      exponent < 0 ? '-' : '+', std::abs(exponent));
        return sign + text;
    }
    // Pad to whole places on both sides of the point, then split there.
    std::string padded = std::string(std::max(0, -(n + e)), '0') + digits + std::string(std::max(0, e), '0');
    int whole_places = std::max(0, n + e);
    std::string whole = padded.substr(0, whole_places);
    std::string fraction = padded.substr(whole_places);
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

class DoubleToTextAgainstPrintf : public ::testing::Test {
protected:
    void check(double value) {
        for (double signed_value : {value, -value}) {
            std::string expected = reference_text(signed_value);
            std::string got = double_to_text(signed_value);
            if (got != expected && ++mismatches <= 10) {
                ADD_FAILURE() << "value " << std::hexfloat << signed_value << std::defaultfloat << " ("
                              << signed_value << "): got \"" << got << "\", expected \"" << expected << "\"";
            }
        }
    }
    double from_decimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

    std::mt19937_64 random{20240611};
    int mismatches = 0;
};

TEST_F(DoubleToTextAgainstPrintf, AnyBitPattern) {
    for (int i = 0; i < 50000; ++i) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) check(value);
    }
}

TEST_F(DoubleToTextAgainstPrintf, AcrossTheFixedRange) {
    std::uniform_real_distribution<double> power(-18.0, 18.0);
    for (int i = 0; i < 50000; ++i) check(std::pow(10.0, power(random)));
}

TEST_F(DoubleToTextAgainstPrintf, ShortDecimals) {
    // Few significant digits leave trailing zeros to drop.
    std::uniform_int_distribution<long long> mantissa(1, 99999);
    std::uniform_int_distribution<int> exponent(-22, 20);
    for (int i = 0; i < 50000; ++i) {
        check(from_decimal(std::to_string(mantissa(random)) + "e" + std::to_string(exponent(random))));
    }
}

TEST_F(DoubleToTextAgainstPrintf, FiveAtTheSixteenthDigit) {
    std::uniform_int_distribution<long long> fifteen(100000000000000LL, 999999999999999LL);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 50000; ++i) {
        check(from_decimal(std::to_string(fifteen(random)) + "5e" + std::to_string(exponent(random))));
    }
    for (int k = -30; k <= 30; ++k) check(from_decimal("9999999999999995e" + std::to_string(k)));
}

TEST_F(DoubleToTextAgainstPrintf, NeighboursOfThePowersOfTen) {
    // Where the fixed form gives way to the exponent form, on both sides.
    for (int k = -20; k <= 20; ++k) {
        double power = from_decimal("1e" + std::to_string(k));
        double below = power;
        double above = power;
        check(power);
        for (int step = 0; step < 50; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            check(below);
            check(above);
        }
    }
}

}  // namespace
