// The step, clipped square and periodic waves that sample_functions and
// plot_functions both export; compiled into each of the two libraries.
// Both public headers are included so that the compiler checks that their
// declarations of these functions agree.
#include <cmath>

#include "numeric_detail.h"
#include "plot_functions.h"
#include "sample_functions.h"

namespace d = etudes::numeric::detail;

extern "C" {

double heaviside_step_function(double x) {
  if (x < 0) return 0;
  if (x > 0) return 1;
  return 0.5;
}

double unknown_function_1(double x) { return d::clipped_square(x); }

double unknown_function_2(double x) { return std::sin(x) + std::cos(x); }

double unknown_function_3(double x) {
  if (!d::reduce_period(x, d::period)) return d::not_a_number;
  const double u = x / d::hp;
  return 2 * (heaviside_step_function(u) - heaviside_step_function(u - 1)) - 1;
}

double unknown_function_4(double x) {
  if (!d::reduce_period(x, d::period)) return d::not_a_number;
  return x / d::period;
}

double unknown_function_5(double x) {
  if (!d::reduce_period(x, d::period)) return d::not_a_number;
  if (x <= d::hp) return x / d::hp;
  return 2 - x / d::hp;
}

}  // extern "C"
