#include "services/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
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

TEST_P(IntToText, WritesSignPlaceAndDigits) { EXPECT_EQ(int_to_text(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Values, IntToText,
                         ::testing::Values(IntCase{7, " 7"}, IntCase{0, " 0"}, IntCase{-5, "-5"}, IntCase{10, " 10"},
                                           IntCase{-32768, "-32768"}, IntCase{32767, " 32767"}));

struct DoubleCase {
    double value;
    const char* text;
};

class DoubleToText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleToText, WritesTheShownDigits) {
    EXPECT_EQ(double_to_text(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(FixedForm, DoubleToText,
                         ::testing::Values(DoubleCase{44.5, " 44.5"}, DoubleCase{440, " 440"}, DoubleCase{881, " 881"},
                                           DoubleCase{0.1, " .1"}, DoubleCase{-0.5, "-.5"}, DoubleCase{0.001, " .001"},
                                           DoubleCase{0.0, " 0"}, DoubleCase{-0.0, " 0"},
                                           DoubleCase{2.0 / 3.0, " .666666666666667"},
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

// What a shown text must be for any value, checked without working the
// digits out again: the sign's place, the fixed form while every digit fits
// in fifteen places either side of the point and the exponent form
// otherwise, no zeros at either end of the digits, and a shown value
// within the fifteenth digit's rounding of the value (half a unit, and a
// little for the sixteenth digit's rounding before it).
struct ShownText {
    bool negative = false;
    std::string digits;  // significant, no zeros at either end
    int exponent = 0;    // of the first of them
};

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits after a point: at least one, the last not zero.
bool fraction_digits(std::string_view text) { return !text.empty() && all_digits(text) && text.back() != '0'; }

// The text read as " 1.5D+20" or " 12.5" (either side of the point may be
// missing, not both); nothing when it is neither.
std::optional<ShownText> read_shown(const std::string& text) {
    if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) return std::nullopt;
    ShownText shown;
    shown.negative = text[0] == '-';
    std::string_view body = std::string_view(text).substr(1);
    std::size_t d = body.find('D');
    std::size_t point = body.find('.');
    std::string_view whole = body.substr(0, std::min(point, d));
    std::string_view fraction = point == std::string_view::npos
                                    ? std::string_view()
                                    : body.substr(point + 1, d == std::string_view::npos ? d : d - point - 1);
    if (!all_digits(whole) || (point != std::string_view::npos && !fraction_digits(fraction))) return std::nullopt;
    if (d != std::string_view::npos) {
        std::string_view power = body.substr(d + 1);
        if (whole.size() != 1 || whole[0] == '0' || power.size() < 3 || power.size() > 4 ||
            (power[0] != '+' && power[0] != '-') || !all_digits(power.substr(1))) {
            return std::nullopt;
        }
        shown.digits = std::string(whole) + std::string(fraction);
        shown.exponent = std::stoi(std::string(power));
        return shown;
    }
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && whole[0] == '0')) return std::nullopt;
    std::string all = std::string(whole) + std::string(fraction);
    std::size_t first = all.find_first_not_of('0');
    shown.digits = all.substr(first, all.find_last_not_of('0') + 1 - first);
    shown.exponent = static_cast<int>(whole.size()) - 1 - static_cast<int>(first);
    return shown;
}

class DoubleToTextRules : public ::testing::Test {
protected:
    void check(double value) {
        for (double signed_value : {value, -value}) {
            std::string got = double_to_text(signed_value);
            std::string fault = fault_in(signed_value, got);
            if (!fault.empty() && ++mismatches <= 10) {
                ADD_FAILURE() << "value " << std::hexfloat << signed_value << std::defaultfloat << " (" << signed_value
                              << "): got \"" << got << "\", " << fault;
            }
        }
    }
    // The text shows exactly these digits, the first of them at 10^exponent.
    void check_digits(double value, const std::string& digits, int exponent) {
        auto shown = read_shown(double_to_text(value));
        if ((!shown || shown->digits != digits || shown->exponent != exponent) && ++mismatches <= 10) {
            ADD_FAILURE() << "value " << value << ": got \"" << double_to_text(value) << "\", expected the digits "
                          << digits << " from 10^" << exponent;
        }
    }
    // Where the text breaks a rule above; empty when it keeps them all.
    static std::string fault_in(double value, const std::string& text) {
        if (text.empty() || text[0] != (value < 0 ? '-' : ' ')) return "the sign's place is wrong";
        auto shown = read_shown(text);
        if (!shown) return "neither form";
        if (shown->digits.size() > 15) return "more than fifteen digits";
        int last = shown->exponent - static_cast<int>(shown->digits.size()) + 1;
        bool fits_fixed = shown->exponent < 15 && last >= -15;
        if (fits_fixed != (text.find('D') == std::string::npos)) return "the wrong form";
        std::string number = text;
        std::replace(number.begin(), number.end(), 'D', 'e');
        long double error = std::fabs(std::strtold(number.c_str(), nullptr) - static_cast<long double>(value));
        if (error > 0.56L * std::pow(10.0L, shown->exponent - 14)) return "too far from the value";
        return "";
    }
    // The significant digits of a whole number's decimal text.
    static std::string significant(long long number) {
        std::string digits = std::to_string(number);
        return digits.substr(0, digits.find_last_not_of('0') + 1);
    }
    double from_decimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

    std::mt19937_64 random{20240611};
    int mismatches = 0;
};

TEST_F(DoubleToTextRules, CatchWrongTexts) {
    struct Case {
        double value;
        const char* text;
        bool right;
    };
    const Case cases[] = {
        {44.5, " 44.5", true},
        {44.5, "-44.5", false},              // sign
        {44.5, " 44.50", false},             // trailing zero
        {44.5, " 4.45D+01", false},          // form
        {1e15, " 1000000000000000", false},  // sixteen places
        {1e15, " 1D+15", true},
        {2.0 / 3.0, " .666666666666667", true},
        {2.0 / 3.0, " .666666666666668", false},  // a unit off
        {1e-16, " 1D-16", true},
        {std::numeric_limits<double>::denorm_min(), " 4.94065645841247D-324", true},
        {std::numeric_limits<double>::denorm_min(), " 4.94065645841249D-324", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fault_in(c.value, c.text).empty(), c.right) << c.text;
    }
}

TEST_F(DoubleToTextRules, AnyBitPattern) {
    for (int i = 0; i < 50000; ++i) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) check(value);
    }
}

TEST_F(DoubleToTextRules, AcrossTheFixedRange) {
    std::uniform_real_distribution<double> power(-18.0, 18.0);
    for (int i = 0; i < 50000; ++i) check(std::pow(10.0, power(random)));
}

TEST_F(DoubleToTextRules, ShortDecimals) {
    // Few significant digits leave trailing zeros to drop.
    std::uniform_int_distribution<long long> mantissa(1, 99999);
    std::uniform_int_distribution<int> exponent(-22, 20);
    for (int i = 0; i < 50000; ++i) {
        long long digits = mantissa(random);
        int power = exponent(random);
        double value = from_decimal(std::to_string(digits) + "e" + std::to_string(power));
        check(value);
        check_digits(value, significant(digits), static_cast<int>(std::to_string(digits).size()) - 1 + power);
    }
}

TEST_F(DoubleToTextRules, FiveAtTheSixteenthDigit) {
    std::uniform_int_distribution<long long> fifteen(100000000000000LL, 999999999999999LL);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 50000; ++i) {
        check(from_decimal(std::to_string(fifteen(random)) + "5e" + std::to_string(exponent(random))));
    }
    // Below 2^53 the double is that whole number exactly, so its sixteenth
    // digit is the five, and it rounds the fifteenth up.
    std::uniform_int_distribution<long long> exact(100000000000000LL, 900000000000000LL);
    for (int i = 0; i < 1000; ++i) {
        long long digits = exact(random);
        check_digits(static_cast<double>(digits * 10 + 5), significant(digits + 1), 15);
    }
    for (int k = -30; k <= 30; ++k) check(from_decimal("9999999999999995e" + std::to_string(k)));
}

TEST_F(DoubleToTextRules, NeighboursOfThePowersOfTen) {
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
