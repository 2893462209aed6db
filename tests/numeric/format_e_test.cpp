// format_e against snprintf("%e"): every road of the conversion (the exact
// 128-bit road with its shift and division, the general road beyond it,
// infinities and NaN), and the ties at the seventh digit at every decimal
// exponent, where the two roads meet.
#include "format_e.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "numeric_test_util.h"

namespace {

using etudes::numeric::format_e;
using etudes::numeric::format_e_max_size;

std::string printf_e(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%e", v);
  return b;
}

// Formats into a buffer of exactly the documented size, so that the address
// sanitizer sees any byte written past it.
std::string formatted(double v) {
  char b[format_e_max_size];
  const char* end = format_e(b, b + sizeof b, v);
  return std::string(static_cast<const char*>(b), end);
}

TEST(FormatE, WritesWhatPrintfWrites) {
  const double max = std::numeric_limits<double>::max();
  const double min_normal = std::numeric_limits<double>::min();
  const struct {
    const char* what;
    double v;
  } cases[] = {
      {"zero", 0.0},
      {"negative zero", -0.0},
      {"one", 1.0},
      {"minus one", -1.0},
      {"eight digits, no rounding", 1234567.25},
      {"tie below 1e7 rounds to the even 2", 1.0078125},
      {"tie below 1e7 rounds up from the odd 7", 1.0234375},
      {"tie above 1e7 rounds to the even 6", 12345665.0},
      {"tie above 1e7 rounds up from the odd 7", 12345675.0},
      {"tie carries into the exponent", 9999999.5},
      {"nearly ten carries into the exponent", 9.9999995},
      {"just below a tie", 9.9999994999},
      {"a tenth, just below 0.1", 0.1},
      {"three-digit exponent", 1e100},
      {"three-digit negative exponent", -1e-100},
      {"small end of the exact road", 1e-16},
      {"just below it", 9.99e-17},
      {"large end of the exact road", 8e37},
      {"just above it", 9e37},
      {"smallest normal", min_normal},
      {"largest subnormal", std::nextafter(min_normal, 0.0)},
      {"smallest subnormal", -std::numeric_limits<double>::denorm_min()},
      {"largest", max},
      {"lowest", -max},
      {"infinity", numeric_test::inf},
      {"minus infinity", -numeric_test::inf},
      {"NaN", numeric_test::nan},
      {"NaN with the sign bit", -numeric_test::nan},
  };
  for (const auto& c : cases) EXPECT_EQ(formatted(c.v), printf_e(c.v)) << c.what;
}

TEST(FormatE, RoundsTiesAsPrintfDoesAtEveryExponent) {
  for (int exponent = -324; exponent <= 308; ++exponent) {
    for (const char* digits : {"1.0000005", "4.4444445", "9.9999995"}) {
      char text[40];
      std::snprintf(text, sizeof text, "%se%d", digits, exponent);
      const double tie = std::strtod(text, nullptr);
      for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, numeric_test::inf)})
        ASSERT_EQ(formatted(v), printf_e(v)) << text << " " << numeric_test::show(v);
    }
  }
}

}  // namespace
