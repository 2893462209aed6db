// sample_functions' own functions: the interpolated, mirrored and periodic
// force curve, and sine and cosine on their own. The shared step and wave
// functions are in wave_functions.cpp.
#include "sample_functions.h"

#include <cmath>

#include "numeric_detail.h"

namespace numeric = etudes::numeric;

extern "C" {

double unknown_function_6(double x) {
  const double half = numeric::time[numeric::n_data - 1];
  if (!numeric::reduce_period(x, half + half)) return numeric::not_a_number;
  if (x > half) x = half - (x - half);
  for (int i = 0; i < numeric::n_data - 1; ++i) {
    if (numeric::time[i] <= x && x <= numeric::time[i + 1]) {
      // Product first, then the division, then the offset.
      return numeric::force[i] + ((numeric::force[i + 1] - numeric::force[i]) * (x - numeric::time[i])) /
                                     (numeric::time[i + 1] - numeric::time[i]);
    }
  }
  return numeric::force[numeric::n_data - 1];
}

double unknown_function_7(double x) { return std::sin(x); }

double unknown_function_8(double x) { return std::cos(x); }

}  // extern "C"
