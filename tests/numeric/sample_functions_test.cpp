// sample_functions: the shared waves, the interpolated force curve, and sine
// and cosine as the math library gives them.
#include "sample_functions.h"

#include <cmath>

#include "numeric_test_util.h"
#include "wave_function_tests.h"

namespace {

using numeric_test::ExactCase;
using numeric_test::nan;
using numeric_test::near_ulps;
using numeric_test::same_double;

TEST(InterpolatedForce, GivesTheTabulatedForcesExactly) {
  const ExactCase cases[] = {
      {"0", unknown_function_6, 0, 0},
      {"0.25", unknown_function_6, 0.25, 1.6},
      {"1.5", unknown_function_6, 1.5, 4.5},
      {"2.5", unknown_function_6, 2.5, 3.1},
      {"5", unknown_function_6, 5, 1.05},
      {"5.5 mirrors to 4.5", unknown_function_6, 5.5, 1.1},
      {"7.5 mirrors to 2.5", unknown_function_6, 7.5, 3.1},
      {"10", unknown_function_6, 10, 0},
      {"-10", unknown_function_6, -10, 0},
      {"1e9", unknown_function_6, 1e9, 0},
      {"-2.5", unknown_function_6, -2.5, 3.1},
      {"nan", unknown_function_6, nan, 1.05},
  };
  for (const auto& c : cases) EXPECT_TRUE(same_double(c.func(c.x), c.want)) << c.name;
}

TEST(InterpolatedForce, InterpolatesBetweenTheTabulatedTimes) {
  struct {
    double x, want;
    int ulps;
  } const cases[] = {
      {4.75, (1.1 + 1.05) / 2, 4},
      {12.25, 3.56, 4},
      {-12.25, 3.56, 4},
      {0.1, 0.64, 4},
      // -0.1 reduces to 9.9 and mirrors to about 0.1: a few ulps more.
      {-0.1, 0.64, 64},
  };
  for (const auto& c : cases) EXPECT_TRUE(near_ulps(unknown_function_6(c.x), c.want, c.ulps)) << c.x;
}

TEST(InterpolatedForce, IsEvenAndHasPeriodTen) {
  for (int k = -500; k <= 500; ++k) {
    const double x = k * 0.0377;
    const double f = unknown_function_6(x);
    EXPECT_NEAR(unknown_function_6(-x), f, 1e-12) << x;
    EXPECT_NEAR(unknown_function_6(x + 10), f, 1e-12) << x;
    EXPECT_NEAR(unknown_function_6(x - 30), f, 1e-12) << x;
    EXPECT_TRUE(f >= 0 && f <= 4.5) << x;
  }
}

TEST(InterpolatedForce, ArgumentsWithTooManyCyclesGiveNaN) {
  // 2^31 and -2^31 - 1 periods: the first counts beyond either end.
  for (double x :
       {numeric_test::inf, -numeric_test::inf, 2.2e10, -2.2e10, 1e300, 21474836480.0, -21474836490.0})
    EXPECT_TRUE(std::isnan(unknown_function_6(x))) << x;
  for (double x : {2.1e10, -2.1e10}) EXPECT_FALSE(std::isnan(unknown_function_6(x))) << x;
}

TEST(SineAndCosine, AreTheMathLibrarysBitForBit) {
  for (double x : {0.0, -0.0, 1.0, -2.5, 3.141592653589793, 1e6, 1e300, 5e-324}) {
    EXPECT_TRUE(same_double(unknown_function_7(x), std::sin(x))) << x;
    EXPECT_TRUE(same_double(unknown_function_8(x), std::cos(x))) << x;
    EXPECT_TRUE(same_double(unknown_function_2(x), std::sin(x) + std::cos(x))) << x;
  }
}

}  // namespace
