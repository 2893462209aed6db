// Tests of the step, clipped square and wave functions that sample_functions
// and plot_functions both export. Included by each library's test, so the
// same cases run against whichever of the two libraries the test links.
#ifndef ETUDES_TESTS_WAVE_FUNCTION_TESTS_H
#define ETUDES_TESTS_WAVE_FUNCTION_TESTS_H

#include "numeric_test_util.h"

namespace numeric_test {

// The values the functions are documented to give exactly.
inline const ExactCase wave_exact_cases[] = {
    {"step(0)", heaviside_step_function, 0.0, 0.5},
    {"step(-0)", heaviside_step_function, -0.0, 0.5},
    {"step(+tiny)", heaviside_step_function, tiny, 1},
    {"step(-tiny)", heaviside_step_function, -tiny, 0},
    {"step(nan)", heaviside_step_function, nan, 0.5},
    {"step(-inf)", heaviside_step_function, -inf, 0},
    {"step(inf)", heaviside_step_function, inf, 1},
    {"f1(below 1)", unknown_function_1, std::nextafter(1.0, 0.0), 0},
    {"f1(1)", unknown_function_1, 1, 1},
    {"f1(2)", unknown_function_1, 2, 4},
    {"f1(-3)", unknown_function_1, -3, 0},
    {"f1(nan)", unknown_function_1, nan, nan},
    {"f2(0)", unknown_function_2, 0, 1},
    {"f3(0)", unknown_function_3, 0, 0},
    {"f3(pi)", unknown_function_3, pi, 0},
    {"f3(2pi)", unknown_function_3, two_pi, 0},
    {"f3(-pi)", unknown_function_3, -pi, 0},
    {"f3(-2pi)", unknown_function_3, -two_pi, 0},
    {"f3(3pi)", unknown_function_3, three_pi, 0},
    {"f3(below 3pi)", unknown_function_3, std::nextafter(three_pi, 0.0), 1},
    {"f3(above pi)", unknown_function_3, std::nextafter(pi, 4.0), -1},
    {"f3(above 3pi)", unknown_function_3, std::nextafter(three_pi, 10.0), -1},
    {"f3(1)", unknown_function_3, 1, 1},
    {"f3(7)", unknown_function_3, 7, 1},
    {"f3(4)", unknown_function_3, 4, -1},
    {"f3(-1)", unknown_function_3, -1, -1},
    {"f3(nan)", unknown_function_3, nan, -1},
    {"f4(0)", unknown_function_4, 0, 0},
    {"f4(2pi)", unknown_function_4, two_pi, 0},
    {"f4(-2pi)", unknown_function_4, -two_pi, 0},
    {"f4(pi)", unknown_function_4, pi, 0.5},
    {"f4(-pi)", unknown_function_4, -pi, 0.5},
    {"f4(nan)", unknown_function_4, nan, nan},
    {"f5(0)", unknown_function_5, 0, 0},
    {"f5(2pi)", unknown_function_5, two_pi, 0},
    {"f5(pi)", unknown_function_5, pi, 1},
    {"f5(3pi)", unknown_function_5, three_pi, 1},
    {"f5(3pi/2)", unknown_function_5, 3 * pi / 2, 0.5},
    {"f5(nan)", unknown_function_5, nan, nan},
};

// Infinities and arguments whose cycle count does not fit 32 bits have no
// wave value; the functions return NaN for them instead of converting an
// out-of-range count. The first counts beyond either end, 2^31 and
// -2^31 - 1 periods, are exact quotients.
inline const double beyond_cycle_count[] = {inf,
                                            -inf,
                                            1.4e10,
                                            -1.4e10,
                                            1e300,
                                            -1e300,
                                            std::numeric_limits<double>::max(),
                                            2147483648.0 * two_pi,
                                            -2147483649.0 * two_pi};

}  // namespace numeric_test

TEST(WaveFunctions, GiveTheDocumentedExactValues) {
  for (const auto& c : numeric_test::wave_exact_cases)
    EXPECT_TRUE(numeric_test::same_double(c.func(c.x), c.want)) << c.name;
}

TEST(WaveFunctions, TriangleAtMinusOneIsOneOverPi) {
  // -1 reduces to 2*pi - 1, on the falling side: 2 - (2*pi - 1)/pi = 1/pi.
  EXPECT_TRUE(numeric_test::near_ulps(unknown_function_5(-1), 1 / numeric_test::pi, 4));
}

TEST(WaveFunctions, ArgumentsWithTooManyCyclesGiveNaN) {
  for (double x : numeric_test::beyond_cycle_count) {
    EXPECT_TRUE(std::isnan(unknown_function_3(x))) << x;
    EXPECT_TRUE(std::isnan(unknown_function_4(x))) << x;
    EXPECT_TRUE(std::isnan(unknown_function_5(x))) << x;
  }
  // Just inside the limit (2^31 periods, about 1.349e10) the waves still work.
  for (double x : {1.3e10, -1.3e10}) {
    const double saw = unknown_function_4(x);
    EXPECT_TRUE(saw >= 0 && saw <= 1) << x << " gives " << saw;
    EXPECT_FALSE(std::isnan(unknown_function_3(x))) << x;
    EXPECT_FALSE(std::isnan(unknown_function_5(x))) << x;
  }
}

TEST(WaveFunctions, MatchADirectDefinitionAwayFromTheBreaks) {
  // A reference written with fmod, away from the points where the truncating
  // reduction and an exact remainder may round differently.
  for (int k = -400; k <= 400; ++k) {
    const double x = k * 0.0731 + 0.013;
    double r = std::fmod(x, numeric_test::two_pi);
    if (r < 0) r += numeric_test::two_pi;
    const double saw = r / numeric_test::two_pi;
    EXPECT_NEAR(unknown_function_4(x), saw, 1e-12) << x;
    const double tri = r <= numeric_test::pi ? r / numeric_test::pi : 2 - r / numeric_test::pi;
    EXPECT_NEAR(unknown_function_5(x), tri, 1e-12) << x;
    if (std::fabs(r) > 1e-9 && std::fabs(r - numeric_test::pi) > 1e-9 &&
        std::fabs(r - numeric_test::two_pi) > 1e-9) {
      EXPECT_EQ(unknown_function_3(x), r < numeric_test::pi ? 1.0 : -1.0) << x;
    }
    EXPECT_EQ(unknown_function_1(x), x < 1 ? 0.0 : x * x) << x;
    EXPECT_EQ(heaviside_step_function(x), x < 0 ? 0.0 : 1.0) << x;
  }
}

#endif
