// integrand: the clipped square.
#include "integrand.h"

#include "numeric_test_util.h"

namespace {

using numeric_test::same_double;

TEST(Integrand, IsZeroBelowOneAndTheSquareFromOne) {
  const numeric_test::ExactCase cases[] = {
      {"below 1", function_to_be_integrated, std::nextafter(1.0, 0.0), 0},
      {"1", function_to_be_integrated, 1, 1},
      {"2", function_to_be_integrated, 2, 4},
      {"1.5", function_to_be_integrated, 1.5, 2.25},
      {"-3", function_to_be_integrated, -3, 0},
      {"-inf", function_to_be_integrated, -numeric_test::inf, 0},
      {"inf", function_to_be_integrated, numeric_test::inf, numeric_test::inf},
      {"nan", function_to_be_integrated, numeric_test::nan, numeric_test::nan},
  };
  for (const auto& c : cases) EXPECT_TRUE(same_double(c.func(c.x), c.want)) << c.name;
}

}  // namespace
