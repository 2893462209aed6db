// Helpers shared by the numeric tests: bit-exact and near comparisons of
// doubles, and the constants the sample functions are defined with.
#ifndef ETUDES_TESTS_NUMERIC_UTIL_H
#define ETUDES_TESTS_NUMERIC_UTIL_H

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace numeric_test {

inline constexpr double pi = 3.141592653589793;
inline constexpr double two_pi = pi + pi;
inline constexpr double three_pi = 3 * pi;
inline const double nan = std::numeric_limits<double>::quiet_NaN();
inline const double inf = std::numeric_limits<double>::infinity();
inline const double tiny = std::numeric_limits<double>::denorm_min();

inline std::string show(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Same bits, except that any NaN matches any NaN.
inline ::testing::AssertionResult same_double(double got, double want) {
  if (std::isnan(want) ? std::isnan(got)
                       : std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

// Within `ulps` units in the last place of `want`.
inline ::testing::AssertionResult near_ulps(double got, double want, int ulps) {
  const double ulp = std::nextafter(std::fabs(want), inf) - std::fabs(want);
  if (std::fabs(got - want) <= ulps * ulp) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << show(got) << ", want " << show(want) << " within " << ulps << " ulps";
}

struct ExactCase {
  const char* name;
  double (*func)(double);
  double x;
  double want;
};

}  // namespace numeric_test

#endif
