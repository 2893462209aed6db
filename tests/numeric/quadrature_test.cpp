// integrate's quadrature, called in-process, against the integrals worked
// out by hand in integral_reference.h: the error bound is never below the
// true error, and a met tolerance is met for the true integral of |f|.
#include "quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "integral_reference.h"

namespace {

namespace numeric = etudes::numeric;
namespace ref = integral_reference;
using ref::Q;

// The function integrate calls `name`.
const numeric::Integrand& integrand(std::string_view name) {
  const numeric::Integrand* f = numeric::find_function(name, numeric::Dialect::sample_functions).function;
  if (f != nullptr) return *f;
  ADD_FAILURE() << "no function " << name;
  return numeric::integrands()[0];
}

std::string show(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// Integrates name from a to b and checks the bound and the tolerance
// against the exact integral.
::testing::AssertionResult bounded(std::string_view name, double a, double b, double tolerance,
                                   numeric::Quadrature* out = nullptr) {
  const numeric::Quadrature q = numeric::integrate(integrand(name), a, b, tolerance);
  if (out) *out = q;
  const std::string what = std::string(name) + " from " + show(a) + " to " + show(b) + ", tolerance " +
                           show(tolerance) + ": value " + show(q.value) + ", bound " + show(q.error);
  if (q.status != numeric::QuadratureStatus::ok) return ::testing::AssertionFailure() << what << ": no value";
  const ref::Exact e = ref::exact(name, a, b);
  const Q error = ref::abs_q(Q(q.value) - e.value);
  if (error > Q(q.error))
    return ::testing::AssertionFailure()
           << what << ": the true error is " << show(static_cast<double>(error));
  if (numeric::tolerance_met(q, tolerance) && error > Q(tolerance) * e.l1)
    return ::testing::AssertionFailure()
           << what << ": tolerance met, but the true error is " << show(static_cast<double>(error))
           << " for an integral of |f| of " << show(static_cast<double>(e.l1));
  return ::testing::AssertionSuccess();
}

// Near 0, wide, far from 0, on the breaks, one ulp wide, among the
// subnormals, either way round, at every tolerance: 2640 intervals.
TEST(Quadrature, BoundsTheErrorOverASeededTable) {
  int failures = 0;
  for (const ref::Case& c : ref::random_cases(24, 40)) {
    const auto r = bounded(c.name, c.a, c.b, c.tolerance);
    if (!r && ++failures <= 20) ADD_FAILURE() << c.kind << ": " << r.message();
  }
  EXPECT_EQ(failures, 0);
}

// Each part of the bound, where it is the part that matters.
TEST(Quadrature, BoundsEachSourceOfError) {
  const double max = std::numeric_limits<double>::max();
  struct {
    const char* what;
    const char* name;
    double a, b;
  } const cases[] = {
      // The rule's own rounding, which only the floor covers where flat
      // pieces cancel: four periods of the square wave.
      {"the square wave from 1.13 to 26.08", "unknown_function_3", 1.1256043756629028, 26.075096072248137},
      {"the square wave from 1.05 to 30.68", "unknown_function_3", 1.0489988369775884, 30.67750667233372},
      {"the step from -1000 to 1000", "heaviside_step_function", -1000, 1000},
      {"the step up to 1e15", "heaviside_step_function", 0, 1e15},
      {"the clipped square up to 1e30", "function_to_be_integrated", -1, 1e30},
      // Nodes and period reductions rounded far from 0.
      {"the triangle wave near -2.5e7", "unknown_function_5", -24999994.064670686, -24999948.949671},
      {"the force curve near 1e4", "unknown_function_6", 10004.433497761507, 10012.997482020199},
      {"the sawtooth near 1e8", "unknown_function_4", 1e8, 1e8 + 30},
      {"sine near 1e8", "unknown_function_7", -1e8 - 10, -1e8},
      {"sine plus cosine near 3e7", "unknown_function_2", 3e7, 3e7 + 7},
      // Jumps that lie between doubles, cut at the nearest: a thousand of
      // them, each misplaced by up to half an ulp of 1e7.
      {"the square wave over 500 periods near 1e7", "unknown_function_3", 1e7,
       1e7 + 1000 * 3.141592653589793},
      {"the sawtooth over 500 periods near -1e7", "unknown_function_4", -1e7 - 500 * 6.283185307179586, -1e7},
      // Thousands of pieces, whose bounds add up: no single one covers
      // the error of the sum.
      {"sine over 5,000 half periods", "unknown_function_7", 1141.9327897073908, 17944.508277463974},
      {"sine plus cosine over 5,000 half periods", "unknown_function_2", -27167.713327906589,
       -9903.554498485104},
      // Intervals a few ulps wide on a jump, where a node or the midpoint
      // may see the other side.
      {"the square wave across its jump near -433", "unknown_function_3", -433.5397861953915,
       -433.53978619539146},
      {"the sawtooth across its jump near 597", "unknown_function_4", 596.9026041820606, 596.9026041820607},
      {"the step, the smallest interval above 0", "heaviside_step_function", 0, 5e-324},
      {"the clipped square one ulp below 1", "unknown_function_1", 0.99999999999999989, 1},
      {"the force steps across their jump at 0.25", "unknown_function_6_steps", 0.24999999999999997,
       0.25000000000000006},
      // Eleven jumps of different heights, each cut at.
      {"the force steps over every double", "unknown_function_6_steps", -max, 1e308},
      // Bounds at the largest double.
      {"the step up to the largest double", "heaviside_step_function", 1e308, max},
      {"the step over every double", "heaviside_step_function", -max, max},
  };
  for (const auto& c : cases) {
    for (double tolerance : {1e-15, 1e-10, 0.1}) {
      EXPECT_TRUE(bounded(c.name, c.a, c.b, tolerance)) << c.what;
      EXPECT_TRUE(bounded(c.name, c.b, c.a, tolerance)) << c.what << ", reversed";
    }
  }
}

// The bound is honest without being useless: near 0 it stays within three
// times the roundoff floor (50 epsilon, 1.1e-14, of the integral of |f|),
// so ordinary tolerances are met.
TEST(Quadrature, MeetsTolerancesWithinReachOfDoubles) {
  struct {
    const char* name;
    double a, b;
  } const cases[] = {
      {"heaviside_step_function", -2, 3},  {"unknown_function_1", 0, 3},
      {"unknown_function_2", -4, 9},       {"unknown_function_3", -1, 20},
      {"unknown_function_4", 0.5, 30},     {"unknown_function_5", -7, 7},
      {"unknown_function_6", -12.5, 33},   {"unknown_function_7", 1, 1.000001},
      {"unknown_function_8", -3, 40},      {"function_to_be_integrated", 0.5, 2},
      {"unknown_function_6_steps", -1, 7}, {"unknown_function_6_interpolated", -12.5, 33},
  };
  for (const auto& c : cases) {
    numeric::Quadrature q;
    EXPECT_TRUE(bounded(c.name, c.a, c.b, 1e-13, &q));
    EXPECT_TRUE(numeric::tolerance_met(q, 1e-13)) << c.name << ": bound " << show(q.error);
    EXPECT_LE(q.error, 3e-14 * q.l1) << c.name;
  }
}

// No tolerance is met where the bound says nothing: an interval of one ulp
// on a jump, whose computed integral of |f| may be 0.
TEST(Quadrature, MissesTheToleranceOnAJumpOneUlpWide) {
  numeric::Quadrature q;
  ASSERT_TRUE(bounded("unknown_function_3", -433.5397861953915, -433.53978619539146, 0.1, &q));
  EXPECT_FALSE(numeric::tolerance_met(q, 0.1));
  EXPECT_GT(q.error, 0);
}

TEST(Quadrature, ReportsWhatItCannotIntegrate) {
  EXPECT_EQ(numeric::integrate(integrand("unknown_function_3"), 0, 1e9, 1e-10).status,
            numeric::QuadratureStatus::too_many_pieces);
  EXPECT_EQ(numeric::integrate(integrand("unknown_function_4"), 2e10, 2.0000001e10, 1e-10).status,
            numeric::QuadratureStatus::not_finite);
  EXPECT_EQ(
      numeric::integrate(integrand("function_to_be_integrated"), 0, std::numeric_limits<double>::max(), 1e-10)
          .status,
      numeric::QuadratureStatus::not_finite);
  const numeric::Quadrature empty = numeric::integrate(integrand("unknown_function_2"), 2, 2, 1e-10);
  EXPECT_EQ(empty.status, numeric::QuadratureStatus::ok);
  EXPECT_EQ(empty.value, 0);
  EXPECT_EQ(empty.error, 0);
}

}  // namespace
