// The quadrature behind integrate: the functions it integrates, described by
// where they jump, bend or change sign, how steep they are and how their
// period reduction rounds; and an adaptive Gauss-Kronrod integrator whose
// error estimate bounds the error of the value it returns.
//
// Internal to the numeric programs, never installed: no input or output, no
// global state, nothing beyond the standard library and Boost.Math's
// headers, so that the same code serves a WebAssembly build.
#ifndef ETUDES_NUMERIC_QUADRATURE_H
#define ETUDES_NUMERIC_QUADRATURE_H

#include <cstdint>
#include <span>
#include <string_view>

namespace etudes::numeric {

// How a function brings its argument into one period before evaluating it.
enum class Reduction : std::uint8_t {
  none,     // no reduction: the argument is used as it is
  exact,    // n is right and x - n * period exact: period 10 (n * 10 is a whole number,
            // and x / 10 never rounds up to the next one)
  rounded,  // n * period is rounded to a double (period 2 * pi): off by up to half an ulp of x
};

// A function of sample_functions or integrand and what the integrator must
// know of it. Its breaks are the fixed `points`, or every k * step + offset
// (k a whole number; offsets increasing, below step), never both; the
// interval is cut at each, so that every piece is smooth and keeps its
// sign.
struct Integrand {
  std::string_view name;
  double (*f)(double);
  std::span<const double> points;
  double step;  // 0: no periodic breaks
  std::span<const double> offsets;
  // The height of the jump at every break; 0 where the function is
  // continuous. Only functions whose breaks are the points alone, or
  // k * step with the single offset 0, jump.
  double jump;
  // A bound on |f'| over [lo, hi], an interval without breaks inside.
  double (*slope)(double lo, double hi);
  double period;
  Reduction reduction;
  // The most the computed f can be off where its value cancels to near 0,
  // beyond a few units in the last place of |f| (sin x + cos x, 2 - x / pi).
  double cancellation;
};

// The ten functions integrate knows, in the order --list names them.
std::span<const Integrand> integrands();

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
