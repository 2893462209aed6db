// Pieces shared by the numeric libraries: the period reduction, the clipped
// square and the force table. Internal to numeric/, not installed.
#ifndef ETUDES_NUMERIC_DETAIL_H
#define ETUDES_NUMERIC_DETAIL_H

#include <array>
#include <cstdint>
#include <limits>

namespace etudes::numeric {

// The half period pi, as the double nearest to it, and the period 2*pi
// (doubling is exact).
inline constexpr double hp = 3.141592653589793;
inline constexpr double period = hp + hp;

inline constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Brings x into [0, p) by a truncated cycle count held in 32 bits:
// x - n_cycles * p, plus one period for a negative x still below 0. The
// operations and their order are fixed so that exact multiples reduce
// exactly. NaN passes through unchanged. Returns false, leaving x alone,
// when the cycle count does not fit 32 bits (infinities included), where
// converting it to int would be undefined.
inline bool reduce_period(double& x, double p) {
  // Bounds on the quotient whose truncation fits int32_t.
  constexpr double above_max = 2147483648.0;   // 2^31
  constexpr double below_min = -2147483649.0;  // -2^31 - 1
  if (x >= p) {
    const double q = x / p;
    if (!(q < above_max)) return false;
    const std::int32_t n_cycles = static_cast<std::int32_t>(q);
    x = x - static_cast<double>(n_cycles) * p;
  } else if (x < 0) {
    const double q = x / p;
    if (!(q > below_min)) return false;
    const std::int32_t n_cycles = static_cast<std::int32_t>(q);
    x = x - static_cast<double>(n_cycles) * p;
    if (x < 0) x = x + p;
  }
  return true;
}

// 0 below 1, the square from 1 on; NaN fails the test and squares to NaN.
inline double clipped_square(double x) {
  if (x < 1) return 0;
  return x * x;
}

// The tabulated force curve: force[i] at time[i], times strictly increasing.
inline constexpr int n_data = 12;
inline constexpr std::array<double, n_data> time = {0, 0.25, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
inline constexpr std::array<double, n_data> force = {0,   1.6, 3.1, 4.2, 4.5, 4.02,
                                                     3.1, 2.2, 1.5, 1.2, 1.1, 1.05};

}  // namespace etudes::numeric

#endif
