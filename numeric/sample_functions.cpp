// sample_functions' own functions: the interpolated, mirrored and periodic
// force curve, and sine and cosine on their own. The shared step and wave
// functions are in wave_functions.cpp.
#include "sample_functions.h"

#include <cmath>

#include "numeric_detail.h"

namespace d = etudes::numeric::detail;

extern "C" {

double unknown_function_6(double x) {
  const double half = d::time[d::n_data - 1];
  if (!d::reduce_period(x, half + half)) return d::not_a_number;
  if (x > half) x = half - (x - half);
  for (int i = 0; i < d::n_data - 1; ++i) {
    if (d::time[i] <= x && x <= d::time[i + 1]) {
      // Product first, then the division, then the offset.
      return d::force[i] + ((d::force[i + 1] - d::force[i]) * (x - d::time[i])) /
                               (d::time[i + 1] - d::time[i]);
    }
  }
  return d::force[d::n_data - 1];
}

double unknown_function_7(double x) { return std::sin(x); }

double unknown_function_8(double x) { return std::cos(x); }

}  // extern "C"
