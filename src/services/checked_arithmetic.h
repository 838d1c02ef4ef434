#pragma once

namespace services {

// The program's own floating-point arithmetic rounds to nearest, ties to
// even; an overflow or an invalid operation raises Overflow and a division
// by zero raises Division by zero. The hardware traps nothing, so results
// are checked where they are made.

// Sets rounding to nearest, ties to even: done at start and again whenever
// a failure is routed.
void establish_float_environment();

// The result of an operation, or Overflow when it overflowed or was invalid
// (infinite or not a number).
double checked_result(double result);

// numerator / denominator: Division by zero for a non-zero numerator over
// zero, Overflow for 0 / 0 (an invalid operation) or a quotient too large.
double checked_divide(double numerator, double denominator);

}  // namespace services
