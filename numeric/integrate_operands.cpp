// integrate's operands, messages and printed estimate.
#include "integrate_operands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "operands.h"

namespace etudes::numeric {

namespace {

// Whether any of the digits is not 0.
bool any_nonzero(const char* digits) {
  for (; *digits >= '0' && *digits <= '9'; ++digits)
    if (*digits != '0') return true;
  return false;
}

}  // namespace

std::string read_integrate_operands(std::optional<std::string_view> tolerance, std::string_view name,
                                    std::string_view lower, std::string_view upper,
                                    IntegrateOperands& operands) {
  using toolkit::parse_operand;
  using toolkit::rejected_operand;
  if (tolerance) {
    const auto t = parse_operand<double>(*tolerance);
    if (!t || !(*t >= 1e-15 && *t <= 0.1))
      return rejected_operand("the tolerance is not a number from 1e-15 to 0.1", *tolerance);
    operands.tolerance = *t;
  }
  operands.f = find_function(name, Dialect::sample_functions).function;
  if (operands.f == nullptr)
    return rejected_operand("unknown function", name, " (integrate --list names them)");
  const auto from = parse_operand<double>(lower);
  if (!from || !std::isfinite(*from)) return rejected_operand("LOWER is not a finite number", lower);
  const auto to = parse_operand<double>(upper);
  if (!to || !std::isfinite(*to)) return rejected_operand("UPPER is not a finite number", upper);
  operands.lower = *from;
  operands.upper = *to;
  return {};
}

std::string quadrature_failure(QuadratureStatus status, std::string_view name, std::string_view lower,
                               std::string_view upper) {
  const std::string f(name), a(lower), b(upper);
  if (status == QuadratureStatus::too_many_pieces) {
    char pieces[32];
    std::snprintf(pieces, sizeof pieces, "%.0f", max_pieces);
    return f + " jumps, bends or changes sign more than " + pieces + " times from " + a + " to " + b +
           ": integrate shorter intervals";
  }
  return "the integral of " + f + " from " + a + " to " + b +
         " is not a finite number (the function is NaN or infinite there, or the sum overflows)";
}

void format_estimate(double x, char (&out)[32]) {
  if (!std::isfinite(x)) {
    std::snprintf(out, sizeof out, "%.3g", x);
    return;
  }
  // Every digit of x: a double's decimal expansion ends within 767
  // significant digits, so these are exact and the C library's rounding
  // (which follows the rounding mode, or not) never comes into it.
  char exact[800];
  std::snprintf(exact, sizeof exact, "%.780e", std::fabs(x));
  // "D.DDD...e+XX": the first three digits, and whether any after them is
  // not 0. No memory is asked for: the program formats this after
  // everything else succeeded.
  int kept = (exact[0] - '0') * 100 + (exact[2] - '0') * 10 + (exact[3] - '0');
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  // Toward positive infinity: a positive x with more digits goes up a unit
  // of the third digit; a negative one keeps its three (toward 0).
  if (!std::signbit(x) && any_nonzero(exact + 4) && ++kept == 1000) {
    kept = 100;
    ++exponent;
  }
  const char* sign = std::signbit(x) ? "-" : "";
  if (kept == 0) {
    std::snprintf(out, sizeof out, "%s0", sign);
    return;
  }
  // %g's choice: exponential notation below 1e-4 and from 1e3 on (three
  // significant digits), else fixed with the digits after the point that
  // three significant digits take; trailing zeros after the point go, and
  // the point with them.
  char digits[4] = {static_cast<char>('0' + kept / 100), static_cast<char>('0' + kept / 10 % 10),
                    static_cast<char>('0' + kept % 10), '\0'};
  int significant = 3;
  while (significant > 1 && digits[significant - 1] == '0') --significant;
  if (exponent < -4 || exponent >= 3) {
    std::snprintf(out, sizeof out, "%s%c%s%.*se%c%02d", sign, digits[0], significant > 1 ? "." : "",
                  significant - 1, digits + 1, exponent < 0 ? '-' : '+', std::abs(exponent));
    return;
  }
  if (exponent >= 0) {
    // exponent + 1 digits before the point, the rest after it.
    const int whole = exponent + 1;
    std::snprintf(out, sizeof out, "%s%.*s%s%.*s", sign, whole, digits, significant > whole ? "." : "",
                  significant > whole ? significant - whole : 0, digits + whole);
  } else {
    // -exponent - 1 zeros (at most 3) after the point, then the digits.
    std::snprintf(out, sizeof out, "%s0.%.*s%.*s", sign, -exponent - 1, "000", significant, digits);
  }
}

}  // namespace etudes::numeric
