// integrate's operands and what it says, apart from the program's input and
// output: the reading of NAME, LOWER, UPPER and the tolerance with their
// messages, the messages of a quadrature that failed, and the estimate as
// printed, rounded up. The program and the WebAssembly engine share them.
// Internal to the numeric programs (and the engine), never installed.
#ifndef ETUDES_NUMERIC_INTEGRATE_OPERANDS_H
#define ETUDES_NUMERIC_INTEGRATE_OPERANDS_H

#include <optional>
#include <string>
#include <string_view>

#include "quadrature.h"

namespace etudes::numeric {

// The tolerance without --tolerance.
inline constexpr double default_tolerance = 1e-10;

struct IntegrateOperands {
  const Integrand* f = nullptr;
  double lower = 0;
  double upper = 0;
  double tolerance = default_tolerance;
};

// Reads the tolerance (none: the default), NAME, LOWER and UPPER in that
// order, as integrate does. Returns what is wrong with the first bad one,
// in the program's words without its name ("unknown function: 'sinc'
// (integrate --list names them)"; integrate exits with status 2), or an
// empty string.
std::string read_integrate_operands(std::optional<std::string_view> tolerance, std::string_view name,
                                    std::string_view lower, std::string_view upper,
                                    IntegrateOperands& operands);

// What integrate says of a quadrature whose status is not ok, with the
// operands' texts. It exits with status 2 for too many pieces (a misuse:
// the interval is too long), 1 for a value that is not finite.
std::string quadrature_failure(QuadratureStatus status, std::string_view name, std::string_view lower,
                               std::string_view upper);

// The estimate as integrate prints it: "%.3g", but rounded up (toward
// positive infinity), so that it is never printed smaller than it is.
// Exact and independent of the floating-point rounding mode, which
// WebAssembly cannot change.
void format_estimate(double x, char (&out)[32]);

}  // namespace etudes::numeric

#endif
