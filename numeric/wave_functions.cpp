// The step, clipped square and periodic waves that sample_functions and
// plot_functions both export; compiled into each of the two libraries.
// Both public headers are included so that the compiler checks that their
// declarations of these functions agree.
#include <cmath>

#include "numeric_detail.h"
#include "plot_functions.h"
#include "sample_functions.h"

namespace numeric = etudes::numeric;

extern "C" {

double heaviside_step_function(double x) {
  if (x < 0) return 0;
  if (x > 0) return 1;
  return 0.5;
}

double unknown_function_1(double x) { return numeric::clipped_square(x); }

double unknown_function_2(double x) { return std::sin(x) + std::cos(x); }

double unknown_function_3(double x) {
  if (!numeric::reduce_period(x, numeric::period)) return numeric::not_a_number;
  const double u = x / numeric::hp;
  return 2 * (heaviside_step_function(u) - heaviside_step_function(u - 1)) - 1;
}

double unknown_function_4(double x) {
  if (!numeric::reduce_period(x, numeric::period)) return numeric::not_a_number;
  return x / numeric::period;
}

double unknown_function_5(double x) {
  if (!numeric::reduce_period(x, numeric::period)) return numeric::not_a_number;
  if (x <= numeric::hp) return x / numeric::hp;
  return 2 - x / numeric::hp;
}

}  // extern "C"
