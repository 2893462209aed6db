// The numeric programs' table of functions, in-process: each entry runs the
// module's own code (against the modules' libraries, linked here beside it),
// and each program finds unknown_function_6 in its own module's meaning.
#include "function_table.h"

#include <cmath>
#include <string>
#include <string_view>

#include "integrand.h"
#include "numeric_test_util.h"
#include "sample_functions.h"

namespace {

namespace numeric = etudes::numeric;
using numeric_test::inf;
using numeric_test::nan;
using numeric_test::pi;
using numeric_test::same_double;

// Arguments that take every branch: both sides of the breaks, the period
// reductions' edges and their limits, and what is not a number.
const double arguments[] = {0,
                            -0.0,
                            0.25,
                            0.3,
                            1,
                            std::nextafter(1.0, 0.0),
                            4.99,
                            5,
                            5.5,
                            -2.5,
                            12.5,
                            pi,
                            -pi,
                            3 * pi,
                            1e9,
                            -1e9,
                            2e10,
                            -2e10,
                            1e300,
                            inf,
                            -inf,
                            nan,
                            numeric_test::tiny};

// The table's functions that sample_functions and integrand export, bit for
// bit. (plot_functions' step lookup, whose names clash with sample_functions',
// is checked against that module through plot_function: plot_function_test.)
TEST(FunctionTable, RunsTheModulesOwnCode) {
  struct {
    const char* name;
    double (*module)(double);
  } const cases[] = {
      {"heaviside_step_function", heaviside_step_function},
      {"unknown_function_1", unknown_function_1},
      {"unknown_function_2", unknown_function_2},
      {"unknown_function_3", unknown_function_3},
      {"unknown_function_4", unknown_function_4},
      {"unknown_function_5", unknown_function_5},
      {"unknown_function_6_interpolated", unknown_function_6},
      {"unknown_function_7", unknown_function_7},
      {"unknown_function_8", unknown_function_8},
      {"function_to_be_integrated", function_to_be_integrated},
  };
  for (const auto& c : cases) {
    const numeric::Integrand* f = numeric::find_function(c.name, numeric::Dialect::plot_functions).function;
    ASSERT_NE(f, nullptr) << c.name;
    for (double x : arguments) EXPECT_TRUE(same_double(f->f(x), c.module(x))) << c.name << " at " << x;
  }
}

// Every name of the table in both programs, and the bare unknown_function_6
// in each program's own meaning, under its own name.
TEST(FunctionTable, FindsUnknownFunction6InEachProgramsMeaning) {
  for (const numeric::Integrand& f : numeric::integrands()) {
    for (const auto dialect : {numeric::Dialect::sample_functions, numeric::Dialect::plot_functions}) {
      const numeric::NamedFunction found = numeric::find_function(f.name, dialect);
      EXPECT_EQ(found.function, &f) << f.name;
      EXPECT_EQ(found.name, f.name);
    }
  }
  struct {
    numeric::Dialect dialect;
    std::string_view meaning;
  } const cases[] = {
      {numeric::Dialect::sample_functions, "unknown_function_6_interpolated"},
      {numeric::Dialect::plot_functions, "unknown_function_6_steps"},
  };
  for (const auto& c : cases) {
    const numeric::NamedFunction found = numeric::find_function("unknown_function_6", c.dialect);
    ASSERT_NE(found.function, nullptr);
    EXPECT_EQ(found.function->name, c.meaning);
    EXPECT_EQ(found.name, "unknown_function_6");
  }
  // The interpolated curve is the periodic one, the steps are not.
  EXPECT_TRUE(same_double(
      numeric::find_function("unknown_function_6", numeric::Dialect::sample_functions).function->f(-2.5),
      3.1));
  EXPECT_TRUE(same_double(
      numeric::find_function("unknown_function_6", numeric::Dialect::plot_functions).function->f(-2.5), 0));
  for (const char* name :
       {"unknown_function_9", "unknown_function_", "function_plot", "", "UNKNOWN_FUNCTION_1"})
    EXPECT_EQ(numeric::find_function(name, numeric::Dialect::sample_functions).function, nullptr) << name;
}

}  // namespace
