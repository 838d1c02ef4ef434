/*
 * Checks that divisions and results which leave the range of a double raise numbered failures in
 * place of infinity or NaN, and that rounding to nearest can be re-established.
 */
#include "services/checked_arithmetic.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "failure_of.h"
#include "services/failure.h"

namespace {

using services::FailureNumber;
using testing_support::failure_of;

TEST(CheckedArithmetic, DivisionByZeroAndInvalidDivisions) {
    EXPECT_EQ(failure_of([] { services::checked_divide(1193180, 0); }), FailureNumber::DivisionByZero);
    EXPECT_EQ(failure_of([] { services::checked_divide(-1, -0.0); }), FailureNumber::DivisionByZero);
    // 0 / 0 has no value and counts as Overflow, not DivisionByZero; 1e300 / 1e-300 would be
    // 1e600, past the largest double.
    EXPECT_EQ(failure_of([] { services::checked_divide(0, 0); }), FailureNumber::Overflow);
    EXPECT_EQ(failure_of([] { services::checked_divide(1e300, 1e-300); }), FailureNumber::Overflow);
    EXPECT_EQ(services::checked_divide(1193180, 1355), 1193180.0 / 1355);
    EXPECT_EQ(services::checked_divide(1e-300, 1e300), 0.0) << "underflow is no failure";
}

TEST(CheckedArithmetic, OverflowedOrInvalidResultsAreOverflow) {
    constexpr double big = std::numeric_limits<double>::max();
    EXPECT_EQ(failure_of([&] { services::checked_result(big * 2); }), FailureNumber::Overflow);
    EXPECT_EQ(failure_of([] { services::checked_result(std::numeric_limits<double>::quiet_NaN()); }),
              FailureNumber::Overflow);
    EXPECT_EQ(services::checked_result(std::numeric_limits<double>::denorm_min()),
              std::numeric_limits<double>::denorm_min());
}

TEST(CheckedArithmetic, EstablishingTheEnvironmentRestoresRoundingToNearest) {
    // Nearest is the default mode, so another is set first; otherwise the test would pass even if
    // the call did nothing.
    std::fesetround(FE_TOWARDZERO);
    services::establish_float_environment();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
