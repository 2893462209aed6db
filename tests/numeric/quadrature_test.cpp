// integrate's quadrature, called in-process, against the integrals worked
// out by hand in integral_reference.h: the error bound is never below the
// true error, a met tolerance is met for the true integral of |f|, and the
// bound is within a few times the error; and its two-double arithmetic and
// its table of the rule against MPFR and Boost.Math.
#include "quadrature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "double_double.h"
#include "integral_reference.h"
#include "kronrod_rule.h"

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
  const numeric::Quadrature q = numeric::integrate(integrand(name), a, b);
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

// The table: near 0, wide, far from 0, on the breaks, one ulp
// wide, among the subnormals, either way round, at every tolerance from
// 1e-15 to 0.1 (2640 intervals), and the intervals once refused with a good
// value. Never below the true error; where that error is not 0, the bound
// overstates it by a median of at most 10; and of the intervals whose true
// error is within a tenth of the tolerance, at most 2 in 100 miss it.
TEST(Quadrature, BoundsTheErrorTightlyOverASeededTable) {
  std::vector<ref::Case> cases = ref::random_cases(24, 40);
  cases.insert(cases.end(),
               {
                   {"unknown_function_2", -1781478.4189067772, -673872.2901087266, 1.09e-14, "wide"},
                   {"unknown_function_6", -8406060.876451457, -8406060.837651225, 2.7e-14, "far"},
                   {"unknown_function_1", 0.9999999999999988, 1.0, 2.63e-10, "on a break"},
                   {"unknown_function_4", -5.762305345107104e-251, 1.8510988656892837e-87, 0.00178, "tiny"},
                   {"unknown_function_1", 1.0, 1.0000000000000002, 1e-10, "one ulp"},
               });
  int failures = 0, good = 0, refused = 0;
  std::vector<double> overstatements;
  std::map<std::string, double> worst;  // by function and kind
  for (const ref::Case& c : cases) {
    numeric::Quadrature q;
    const auto r = bounded(c.name, c.a, c.b, c.tolerance, &q);
    if (!r && ++failures <= 20) ADD_FAILURE() << c.kind << ": " << r.message();
    if (q.status != numeric::QuadratureStatus::ok) continue;
    const ref::Exact e = ref::exact(c.name, c.a, c.b);
    const Q error = ref::abs_q(Q(q.value) - e.value);
    if (error <= Q(c.tolerance) * e.l1 / 10) {
      ++good;
      if (!numeric::tolerance_met(q, c.tolerance)) {
        ++refused;
        if (std::getenv("SHOW_REFUSED"))
          std::printf("refused %s %s [%.17g, %.17g] tol %g: value %.17g est %.3g l1 %.3g err %.3g\n",
                      c.kind.c_str(), c.name.c_str(), c.a, c.b, c.tolerance, q.value, q.error, q.l1,
                      static_cast<double>(error));
      }
    }
    if (error == Q(0)) continue;
    const double over = static_cast<double>(Q(q.error) / error);
    overstatements.push_back(over);
    double& w = worst[c.name + ", " + c.kind];
    w = std::max(w, over);
  }
  EXPECT_EQ(failures, 0);
  ASSERT_FALSE(overstatements.empty());
  std::sort(overstatements.begin(), overstatements.end());
  const double median = overstatements[overstatements.size() / 2];
  std::printf(
      "%zu intervals: median overstatement %.3g over %zu with an error; %d of %d within a tenth of the "
      "tolerance refused\n",
      cases.size(), median, overstatements.size(), refused, good);
  for (const auto& [what, w] : worst) std::printf("  worst %-45s %.3g\n", what.c_str(), w);
  EXPECT_LE(median, 10);
  EXPECT_LE(refused * 100, 2 * good);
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

// Within about an ulp: the tightest tolerance is met where the value is
// that accurate.
TEST(Quadrature, MeetsTheTightestToleranceWithinReachOfDoubles) {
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
    EXPECT_TRUE(bounded(c.name, c.a, c.b, 1e-15, &q));
    EXPECT_TRUE(numeric::tolerance_met(q, 1e-15)) << c.name << ": bound " << show(q.error);
    EXPECT_LE(q.error, 0x1p-52 * std::fabs(q.value) + 1e-30 * q.l1) << c.name;
  }
}

// One ulp across a jump, or from it: the interval is cut at the jump
// exactly, and the side of each piece is known.
TEST(Quadrature, MeetsTheToleranceOnAJumpOneUlpWide) {
  struct {
    const char* name;
    double a, b;
  } const cases[] = {
      {"unknown_function_3", -433.5397861953915, -433.53978619539146},
      {"unknown_function_4", 596.9026041820606, 596.9026041820607},
      {"unknown_function_1", 1, 1.0000000000000002},
      {"unknown_function_1", 0.99999999999999989, 1},
      {"unknown_function_6_steps", 0.24999999999999997, 0.25000000000000006},
  };
  for (const auto& c : cases) {
    numeric::Quadrature q;
    ASSERT_TRUE(bounded(c.name, c.a, c.b, 1e-15, &q));
    EXPECT_TRUE(numeric::tolerance_met(q, 1e-15)) << c.name << ": bound " << show(q.error);
  }
}

TEST(Quadrature, ReportsWhatItCannotIntegrate) {
  EXPECT_EQ(numeric::integrate(integrand("unknown_function_3"), 0, 1e9).status,
            numeric::QuadratureStatus::too_many_pieces);
  EXPECT_EQ(numeric::integrate(integrand("unknown_function_4"), 2e10, 2.0000001e10).status,
            numeric::QuadratureStatus::not_finite);
  EXPECT_EQ(numeric::integrate(integrand("function_to_be_integrated"), 0, std::numeric_limits<double>::max())
                .status,
            numeric::QuadratureStatus::not_finite);
  const numeric::Quadrature empty = numeric::integrate(integrand("unknown_function_2"), 2, 2);
  EXPECT_EQ(empty.status, numeric::QuadratureStatus::ok);
  EXPECT_EQ(empty.value, 0);
  EXPECT_EQ(empty.error, 0);
}

// The rule's nodes and weights in two doubles are Boost.Math's, to 106 bits.
TEST(Quadrature, TakesTheRuleFromBoostMath) {
  using R = boost::multiprecision::cpp_bin_float_50;
  using Kronrod = boost::math::quadrature::gauss_kronrod<R, 31>;
  using Gauss = boost::math::quadrature::gauss<R, 15>;
  const auto near = [](numeric::dd::DD x, const R& want) {
    return boost::multiprecision::abs(R(x.hi) + R(x.lo) - want) <=
           R(0x1p-106) * boost::multiprecision::abs(want);
  };
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_TRUE(near(numeric::kronrod_rule.nodes[i], Kronrod::abscissa()[i])) << i;
    EXPECT_TRUE(near(numeric::kronrod_rule.kronrod[i], Kronrod::weights()[i])) << i;
  }
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_TRUE(near(numeric::kronrod_rule.gauss[i], Gauss::weights()[i])) << i;
}

// Two doubles against MPFR: the products exact, a sum within 3u^2 of
// itself however much the high parts cancel, the sine of x + phase pi/2
// within its bound, relative to itself near its zeros, far from 0 too.
TEST(Quadrature, CarriesTwoDoublesAsPromised) {
  namespace dd = numeric::dd;
  const double u2 = 0x1p-106;
  for (const auto& [a, b] :
       {std::pair{0.1, 3.0}, {1e300, 1e-300}, {-7.5e299, 1.25}, {0x1.fffffffffffffp+1, 1e8}}) {
    const dd::DD p = dd::two_prod(a, b);
    EXPECT_TRUE(Q(p.hi) + Q(p.lo) == Q(a) * Q(b)) << a << " * " << b;
  }
  // High parts that cancel, leaving low parts whose sum no double holds.
  for (const auto& [x, y] : {std::pair{dd::DD{1, 0x1p-60}, dd::DD{-1, -0x1.123456789abcdp-100}},
                             {dd::DD{-1e8, -0x1.fffffffffffffp-28}, dd::DD{1e8, 0x1.5555555555555p-90}}}) {
    const dd::DD s = dd::add(x, y);
    const Q want = Q(x.hi) + Q(x.lo) + Q(y.hi) + Q(y.lo);
    const Q error = ref::abs_q(Q(s.hi) + Q(s.lo) - want);
    EXPECT_TRUE(error <= Q(3 * u2) * ref::abs_q(want))
        << show(x.hi) << " + " << show(y.hi) << ": off by " << show(static_cast<double>(error));
  }
  for (double phase : {0.0, 0.5, 1.0}) {
    for (double x : {0.0, 1e-300, 0.5, 0.785, 1.5707963267948966, 2.356194490192345, 3.0, 3.141592653589793,
                     -100.0, 12345.678, -1e8, 0x1p60, 1e22}) {
      const dd::DD v = dd::sin_shifted(dd::from(x), phase);
      const Q want = sin(Q(x) + Q(phase) * Q::pi() / 2);
      const Q bound = Q(80 * u2) * ref::abs_q(want) + Q(0x1p-150 * std::fabs(x)) + Q(0x1p-1000);
      EXPECT_LE(ref::abs_q(Q(v.hi) + Q(v.lo) - want), bound) << x << ", phase " << phase;
    }
  }
}

}  // namespace
