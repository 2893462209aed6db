// The quadrature behind integrate: an adaptive Gauss-Kronrod integrator
// over the functions of function_table.h, described by where they jump,
// bend or change sign, how steep they are and how their period reduction
// rounds, whose error estimate bounds the error of the value it returns.
//
// Internal to the numeric programs, never installed: no input or output, no
// global state, nothing beyond the standard library and Boost.Math's
// headers, so that the same code serves a WebAssembly build.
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
  double l1 = 0;     // the integral of |f| over the interval
};

// Integrates f from lower to upper (finite doubles, either order). The
// adaptive scheme refines a piece until its error is at most `tolerance`
// times its integral of |f|, or rounding makes refining useless, or the
// evaluation budget is spent. Allocates nothing.
Quadrature integrate(const Integrand& f, double lower, double upper, double tolerance);

// Whether q's value is within tolerance times the integral of |f|, however
// much of q.l1 is itself error.
bool tolerance_met(const Quadrature& q, double tolerance);

}  // namespace etudes::numeric

#endif
