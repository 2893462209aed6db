// integrate's printed estimate, which rounds up by its own exact digits
// (WebAssembly cannot set the rounding mode), against the C library's
// "%.3g" printed in the upward rounding mode, as integrate printed it
// before: over every binade of the doubles, at the edges where %g changes
// notation or a carry adds a digit, and on negative numbers and zeros.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "integrate_operands.h"

namespace {

std::string upward(double x) {
  char text[64];
  const int mode = std::fegetround();
  std::fesetround(FE_UPWARD);
  std::snprintf(text, sizeof text, "%.3g", x);
  std::fesetround(mode);
  return text;
}

std::string estimate(double x) {
  char text[32];
  etudes::numeric::format_estimate(x, text);
  return text;
}

TEST(FormatEstimate, RoundsUpAsPrintfDoesInTheUpwardMode) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                1.5,
                                999.0,
                                999.4,
                                999.5,
                                1000.0,
                                0.0001,
                                0.00009995,
                                9.995e-5,
                                0.000123,
                                123.0,
                                12.3,
                                99.95,
                                9.995,
                                1e-5,
                                1e300,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                0.1,
                                0.3,
                                100.0,
                                10.0,
                                120.0,
                                -1.5,
                                -999.5,
                                -0.000123,
                                -1e-5,
                                INFINITY,
                                -INFINITY};
  // Each power of ten from 1e-320 to 1e300, and the doubles beside it.
  for (int e = -320; e <= 300; ++e) {
    const double p = std::pow(10.0, e);
    values.insert(values.end(),
                  {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), 1.005 * p, 9.9951 * p});
  }
  // Doubles of every exponent, from a fixed sequence of bits.
  std::uint64_t state = 2026;
  for (int i = 0; i < 40000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::uint64_t bits = state;
    if ((bits >> 52 & 0x7ff) == 0x7ff) continue;  // NaN and infinities: above
    double x;
    std::memcpy(&x, &bits, sizeof x);
    values.push_back(x);
  }
  for (double x : values) ASSERT_EQ(estimate(x), upward(x)) << std::hexfloat << x;
}

}  // namespace
