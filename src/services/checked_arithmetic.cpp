/*
 * Sets the rounding mode and turns infinite or not-a-number results into raised failures, so that
 * no later calculation carries them on.
 */
#include "services/checked_arithmetic.h"

#include <cfenv>
#include <cmath>

#include "services/failure.h"

namespace services {

void establish_float_environment() { std::fesetround(FE_TONEAREST); }

double checked_result(double result) {
    if (!std::isfinite(result)) raise_failure(FailureNumber::Overflow);
    return result;
}

double checked_divide(double numerator, double denominator) {
    if (denominator == 0.0) {
        // A NaN over zero counts as an invalid operation too; 5 / 0 goes on to DivisionByZero, and
        // so does 5 / -0.0.
        if (numerator == 0.0 || std::isnan(numerator)) raise_failure(FailureNumber::Overflow);
        raise_failure(FailureNumber::DivisionByZero);
    }
    return checked_result(numerator / denominator);
}

}  // namespace services
