/*
 * Checks the rounding of doubles to 16-bit and 32-bit integers and to single precision: ties go to
 * the even neighbour, and a result outside the target's range raises Overflow. The range is judged
 * after rounding, so a value slightly past a limit can still be accepted. expect_overflow runs the
 * rejected values for all three functions, and one test changes the rounding mode to show that the
 * integer results stay the same.
 */
#include "services/rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "failure_of.h"
#include "services/failure.h"

namespace {

using services::FailureNumber;
using testing_support::failure_of;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

void expect_overflow(auto round, std::initializer_list<double> values) {
    for (double value : values) EXPECT_EQ(failure_of([&] { round(value); }), FailureNumber::Overflow) << value;
}

struct RoundCase {
    double value;
    int rounded;
};

TEST(RoundToInt16, HalvesGoToTheEvenNeighbour) {
    // 0.49999999999999994 catches adding a half and rounding down, since that sum is already 1 as
    // a double. At the limits, -32768.5 ties to the even -32768 and fits, while 32767.5 ties to
    // 32768 and overflows.
    for (RoundCase c : {RoundCase{3.5, 4},
                        {2.5, 2},
                        {-2.5, -2},
                        {0.5, 0},
                        {1.5, 2},
                        {-1.5, -2},
                        {-0.4, 0},
                        {-0.5, 0},
                        {0.49999999999999994, 0},
                        {2.5000000000000004, 3},
                        {32767.4, 32767},
                        {-32768.5, -32768},
                        {32766.5, 32766},
                        {-0.0, 0},
                        {1e-320, 0}}) {
        EXPECT_EQ(services::round_to_int16(c.value), c.rounded) << c.value;
    }
}

TEST(RoundToInt16, OutsideTheRangeIsOverflow) {
    expect_overflow(services::round_to_int16, {32767.5, -32768.6, 65535, -32769, 1e300, nan, infinity, -infinity});
}

TEST(RoundToInt32, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(services::round_to_int32(1193180.0 / 40), 29830);
    EXPECT_EQ(services::round_to_int32(1193180.0 / 1355), 881);
    EXPECT_EQ(services::round_to_int32(4.5), 4);
    EXPECT_EQ(services::round_to_int32(2147483647.4), 2147483647);
    EXPECT_EQ(services::round_to_int32(2147483646.5), 2147483646);
    // Written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(services::round_to_int32(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(services::round_to_int32(65535), 65535);
}

TEST(RoundToInt32, OutsideTheRangeIsOverflow) {
    expect_overflow(services::round_to_int32, {2147483647.5, -2147483648.6, 4294967296.0, 1e19, nan, infinity});
}

TEST(Rounding, DoesNotDependOnTheRoundingModeInForce) {
    std::fesetround(FE_UPWARD);
    int up = services::round_to_int16(2.5);
    int down = services::round_to_int32(-3.5);
    // Restored before the comparisons, so that the changed mode does not reach later tests.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, -4);
}

TEST(RoundToSingle, NearestSingleTiesToEven) {
    EXPECT_EQ(services::round_to_single(523.3), 523.29998779296875f);
    EXPECT_EQ(services::round_to_single(987.7), 987.70001220703125f);
    EXPECT_EQ(services::round_to_single(784), 784.0f);
    EXPECT_EQ(services::round_to_single(1.0 + 0x1p-24), 1.0f);                       // a tie, to even
    EXPECT_EQ(services::round_to_single(1.0 + 0x1p-23 + 0x1p-24), 1.0f + 0x1p-22f);  // a tie, to even
    // This is the double just below 0x1.ffffffp127, the midpoint between the largest single and
    // 2^128, so it rounds down. The midpoint itself ties to 2^128 and is among the overflows
    // below.
    EXPECT_EQ(services::round_to_single(0x1.fffffefffffffp127), std::numeric_limits<float>::max());
    EXPECT_EQ(services::round_to_single(1e-40), 1e-40f) << "a subnormal single";
    EXPECT_EQ(services::round_to_single(1e-50), 0.0f);
}

TEST(RoundToSingle, BeyondTheSingleRangeIsOverflow) {
    expect_overflow(services::round_to_single, {0x1.ffffffp127, -0x1.ffffffp127, 1e39, 1e300, nan, infinity});
}

}  // namespace
