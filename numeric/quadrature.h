// The quadrature behind integrate: the Gauss-Kronrod rule on each piece
// between the breaks of a function of function_table.h, in two doubles,
// whose error estimate bounds the error of the value it returns, and is
// within a few times that error.
//
// Internal to the numeric programs, never installed: no input or output, no
// global state, nothing beyond the standard library, so that the same code
// serves a WebAssembly build and gives the same bits there.
#ifndef ETUDES_NUMERIC_QUADRATURE_H
#define ETUDES_NUMERIC_QUADRATURE_H

#include <cstdint>

#include "function_table.h"

namespace etudes::numeric {

// An interval is cut into at most this many pieces.
inline constexpr double max_pieces = 1e6;

enum class QuadratureStatus : std::uint8_t {
  ok,
  too_many_pieces,  // the function breaks more than max_pieces times on the interval
  not_finite,       // the value or its bound is NaN or infinite
};

struct Quadrature {
  QuadratureStatus status = QuadratureStatus::ok;
  double value = 0;  // the integral from lower to upper (negated when lower > upper)
  double error = 0;  // a bound on |value - the integral|
  double l1 = 0;     // the integral of |f| over the interval, less at most `error`
};

// Integrates f from lower to upper (finite doubles, either order): the
// integral of f's shape, its period reduction exact, rounded to a double
// once. Allocates nothing.
Quadrature integrate(const Integrand& f, double lower, double upper);

// Whether q's value is within tolerance times the integral of |f|, however
// much of q.l1 is itself error.
bool tolerance_met(const Quadrature& q, double tolerance);

}  // namespace etudes::numeric

#endif
