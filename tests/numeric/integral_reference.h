// Integrals of the sample functions worked out by hand, for checking
// integrate against: the step and the clipped square by their
// antiderivatives, the force table held in steps step by step, and the
// periodic shapes by exact trapezoids between their kinks, and sine and
// cosine by their antiderivatives, all in MPFR's binary floating point of
// 2400 bits, where a sum or difference of two doubles is exact (sine and
// cosine rounded to 400 bits); and a fixed, seeded table of intervals to
// integrate.
//
// The true value. The periodic functions reduce their argument in doubles:
// x - n * P with n * P rounded to a double, so far from 0 the computed
// function is the ideal one with its argument moved by up to an ulp or so.
// The integral checked against is that of the ideal function: the same
// shapes (square, sawtooth, triangle, force curve) with the same double
// constants pi = 3.141592653589793, P = pi + pi and P = 10, and the force
// table's doubles, reduced exactly, x - n * P computed without rounding.
// The jumps are where that ideal function jumps, exactly at n * pi, whatever
// double a cut or a node lands on. Sine and cosine are the exact ones. What
// the rounding of the nodes and of the reduction costs is therefore part of
// the error that integrate's bound must cover.
#ifndef ETUDES_TESTS_INTEGRAL_REFERENCE_H
#define ETUDES_TESTS_INTEGRAL_REFERENCE_H

#include <mpfr.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace integral_reference {

// A number of MPFR's, 2400 bits, with the arithmetic the reference needs,
// each operation rounded to nearest.
class Q {
 public:
  static constexpr mpfr_prec_t bits = 2400;
  Q() { mpfr_init2(v_, bits), mpfr_set_zero(v_, 1); }
  Q(double x) { mpfr_init2(v_, bits), mpfr_set_d(v_, x, MPFR_RNDN); }         // NOLINT: as a double converts
  Q(int x) : Q(static_cast<double>(x)) {}                                     // NOLINT
  Q(std::int64_t x) { mpfr_init2(v_, bits), mpfr_set_si(v_, x, MPFR_RNDN); }  // NOLINT
  Q(const Q& x) { mpfr_init2(v_, bits), mpfr_set(v_, x.v_, MPFR_RNDN); }
  Q& operator=(const Q& x) {
    mpfr_set(v_, x.v_, MPFR_RNDN);
    return *this;
  }
  ~Q() { mpfr_clear(v_); }

  explicit operator double() const { return mpfr_get_d(v_, MPFR_RNDN); }
  explicit operator std::int64_t() const { return mpfr_get_si(v_, MPFR_RNDZ); }  // truncated

  friend Q operator+(const Q& x, const Q& y) { return Q(mpfr_add, x, y); }
  friend Q operator-(const Q& x, const Q& y) { return Q(mpfr_sub, x, y); }
  friend Q operator*(const Q& x, const Q& y) { return Q(mpfr_mul, x, y); }
  friend Q operator/(const Q& x, const Q& y) { return Q(mpfr_div, x, y); }
  friend Q operator-(const Q& x) {
    Q r;
    mpfr_neg(r.v_, x.v_, MPFR_RNDN);
    return r;
  }
  Q& operator+=(const Q& x) { return *this = *this + x; }
  Q& operator-=(const Q& x) { return *this = *this - x; }
  friend bool operator<(const Q& x, const Q& y) { return mpfr_less_p(x.v_, y.v_) != 0; }
  friend bool operator>(const Q& x, const Q& y) { return mpfr_greater_p(x.v_, y.v_) != 0; }
  friend bool operator<=(const Q& x, const Q& y) { return mpfr_lessequal_p(x.v_, y.v_) != 0; }
  friend bool operator>=(const Q& x, const Q& y) { return mpfr_greaterequal_p(x.v_, y.v_) != 0; }
  friend bool operator==(const Q& x, const Q& y) { return mpfr_equal_p(x.v_, y.v_) != 0; }

  // sin x and cos x to 400 bits; pi to the full 2400.
  friend Q sin(const Q& x) { return Q(mpfr_sin, x); }
  friend Q cos(const Q& x) { return Q(mpfr_cos, x); }
  friend Q floor(const Q& x) {
    Q r;
    mpfr_floor(r.v_, x.v_);
    return r;
  }
  static Q pi() {
    Q r;
    mpfr_const_pi(r.v_, MPFR_RNDN);
    return r;
  }

 private:
  using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
  using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  Q(Binary op, const Q& x, const Q& y) : Q() { op(v_, x.v_, y.v_, MPFR_RNDN); }
  Q(Unary op, const Q& x) : Q() {
    mpfr_t t;
    mpfr_init2(t, 400);
    op(t, x.v_, MPFR_RNDN);
    mpfr_set(v_, t, MPFR_RNDN);
    mpfr_clear(t);
  }
  mpfr_t v_;
};

inline constexpr double hp = 3.141592653589793;
inline constexpr double period = hp + hp;

struct Exact {
  Q value;  // the integral from a to b, negated when a > b
  Q l1;     // the integral of |f| over the interval
};

inline Q abs_q(const Q& x) { return x < 0 ? -x : x; }

// x = n P + r, 0 <= r < P, exactly: x and P are doubles and n fits 64
// bits, so n P and x - n P need at most about 90 of the 113 bits.
struct Reduced {
  Q n, r;
};
inline Reduced reduce(double x, double p) {
  const Q P = p;
  auto n = static_cast<std::int64_t>(Q(x) / P);
  Q r = Q(x) - Q(n) * P;
  while (r < 0) r += P, --n;
  while (r >= P) r -= P, ++n;
  return {Q(n), r};
}

// The shapes within one period [0, P] are straight lines between their
// kinks, so each is integrated exactly by trapezoids: the width times the
// mean of the two ends' values, which keeps a narrow interval's integral
// accurate where a difference of antiderivatives would cancel.
struct Shape {
  std::vector<Q> kinks;  // 0, the inner kinks, P
  // The value at r on the line of the segment that starts at kinks[i].
  Q (*line)(std::size_t i, Q r);
};

// The integral of the shape from r0 to r1 (0 <= r0 <= r1 <= P).
inline Q within_period(const Shape& shape, Q r0, Q r1) {
  Q sum = 0;
  for (std::size_t i = 0; i + 1 < shape.kinks.size(); ++i) {
    const Q lo = r0 > shape.kinks[i] ? r0 : shape.kinks[i];
    const Q hi = r1 < shape.kinks[i + 1] ? r1 : shape.kinks[i + 1];
    if (lo < hi) sum += (hi - lo) * (shape.line(i, lo) + shape.line(i, hi)) / 2;
  }
  return sum;
}

// The integral from a to b (a <= b) of the shape repeated with period p.
inline Q periodic(double a, double b, double p, const Shape& shape) {
  const Reduced ra = reduce(a, p), rb = reduce(b, p);
  if (ra.n == rb.n) return within_period(shape, ra.r, rb.r);
  return within_period(shape, ra.r, p) + (rb.n - ra.n - 1) * within_period(shape, 0, p) +
         within_period(shape, 0, rb.r);
}

// The square wave: 1 on (0, pi), -1 on (pi, 2 pi).
inline const Shape square{{0, Q(hp), Q(period)}, [](std::size_t i, Q) -> Q { return i == 0 ? 1 : -1; }};
// The sawtooth r / P.
inline const Shape sawtooth{{0, Q(period)}, [](std::size_t, Q r) { return r / Q(period); }};
// The triangle r / pi, then (P - r) / pi, which is 2 - r / pi.
inline const Shape triangle{{0, Q(hp), Q(period)},
                            [](std::size_t i, Q r) { return (i == 0 ? r : Q(period) - r) / Q(hp); }};

// The force curve: the straight lines between the table's points from 0 to
// 5, mirrored about 5 from 5 to 10.
inline constexpr double force_time[] = {0, 0.25, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
inline constexpr double force_value[] = {0, 1.6, 3.1, 4.2, 4.5, 4.02, 3.1, 2.2, 1.5, 1.2, 1.1, 1.05};
inline Q force_line(std::size_t i, Q r) {
  std::size_t j = i;  // the table's segment
  if (i >= 11) {      // mirrored: segment 21 - i at 10 - r
    j = 21 - i;
    r = 10 - r;
  }
  const Q t0 = force_time[j], t1 = force_time[j + 1], f0 = force_value[j], f1 = force_value[j + 1];
  return f0 + (f1 - f0) * (r - t0) / (t1 - t0);
}
inline const Shape force_curve = [] {
  Shape s{{}, force_line};
  for (double t : force_time) s.kinks.push_back(t);
  for (int i = 10; i >= 0; --i) s.kinks.push_back(10 - Q(force_time[i]));
  return s;
}();

// The force table held in steps: force[k] from time[k] up to the next
// time, 0 before the table and its last force from its last time on. The
// integral from a to b (a <= b) of each step's part.
inline Q force_steps(double a, double b) {
  Q sum = 0;
  for (std::size_t k = 0; k < std::size(force_time); ++k) {
    const double start = force_time[k];
    const bool last = k + 1 == std::size(force_time);
    const Q lo = Q(a > start ? a : start);
    const Q hi = last ? Q(b) : Q(b < force_time[k + 1] ? b : force_time[k + 1]);
    if (lo < hi) sum += (hi - lo) * Q(force_value[k]);
  }
  return sum;
}

// Sine and cosine in product forms that keep a narrow interval's integral
// accurate: cos x - cos y = 2 sin(m) sin(h) and sin y - sin x = 2 cos(m)
// sin(h), m the midpoint and h the half width (both exact here).
inline Q sine_integral(const Q& x, const Q& y) { return 2 * sin((x + y) / 2) * sin((y - x) / 2); }
inline Q cosine_integral(const Q& x, const Q& y) { return 2 * cos((x + y) / 2) * sin((y - x) / 2); }
inline Q sine_plus_cosine_integral(const Q& x, const Q& y) {
  return sine_integral(x, y) + cosine_integral(x, y);
}

// The integral of |f| from a to b (a <= b), f the integrand of `integral`,
// whose zeros are first_zero + k pi and whose integral between two of them
// is +-half_period: the parts from a to the next zero and from the last
// zero to b, and the whole half periods between.
template <class Integral>
Q abs_trigonometric(double a, double b, const Q& first_zero, const Q& half_period, Integral integral) {
  const Q pi = Q::pi();
  const Q ka = floor((Q(a) - first_zero) / pi), kb = floor((Q(b) - first_zero) / pi);
  if (ka == kb) return abs_q(integral(a, b));
  return abs_q(integral(a, first_zero + (ka + 1) * pi)) + (kb - ka - 1) * half_period +
         abs_q(integral(first_zero + kb * pi, b));
}

// The integral from a to b of the function called `name`, and of its
// absolute value.
inline Exact exact(std::string_view name, double a, double b) {
  const bool reversed = a > b;
  if (reversed) std::swap(a, b);
  Exact e{0, 0};
  if (name == "heaviside_step_function") {
    e.value = Q(std::fmax(b, 0)) - Q(std::fmax(a, 0));
    e.l1 = e.value;
  } else if (name == "unknown_function_1" || name == "function_to_be_integrated") {
    // (B^3 - A^3) / 3 over the part from 1 on, factored.
    const Q lo = std::fmax(a, 1), hi = std::fmax(b, 1);
    e.value = (hi - lo) * (lo * lo + lo * hi + hi * hi) / 3;
    e.l1 = e.value;
  } else if (name == "unknown_function_2") {
    // sin x + cos x = sqrt(2) sin(x + pi/4): zeros at 3 pi/4 + k pi.
    e.value = sine_plus_cosine_integral(a, b);
    Q root2;  // sqrt(2) to 400 bits: sin + cos from one zero to the next gives 2 sqrt(2)
    root2 = sin(Q::pi() / 4) * 2;
    e.l1 = abs_trigonometric(a, b, 3 * Q::pi() / 4, 2 * root2, sine_plus_cosine_integral);
  } else if (name == "unknown_function_3") {
    e.value = periodic(a, b, period, square);
    e.l1 = Q(b) - Q(a);
  } else if (name == "unknown_function_4") {
    e.value = periodic(a, b, period, sawtooth);
    e.l1 = e.value;
  } else if (name == "unknown_function_5") {
    e.value = periodic(a, b, period, triangle);
    e.l1 = e.value;
  } else if (name == "unknown_function_6" || name == "unknown_function_6_interpolated") {
    e.value = periodic(a, b, 10, force_curve);
    e.l1 = e.value;
  } else if (name == "unknown_function_6_steps") {
    e.value = force_steps(a, b);
    e.l1 = e.value;
  } else if (name == "unknown_function_7") {
    e.value = sine_integral(a, b);
    e.l1 = abs_trigonometric(a, b, 0, 2, sine_integral);
  } else if (name == "unknown_function_8") {
    e.value = cosine_integral(a, b);
    e.l1 = abs_trigonometric(a, b, Q::pi() / 2, 2, cosine_integral);
  }
  if (reversed) e.value = -e.value;
  return e;
}

// A seeded table of intervals: SplitMix64, and doubles made from its bits,
// so that the table is the same with every compiler and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

struct Case {
  std::string name;
  double a, b;
  double tolerance;
  std::string kind;
};

// x moved by `steps` doubles (up when positive).
inline double ulps_away(double x, int steps) {
  for (; steps > 0; --steps) x = std::nextafter(x, std::numeric_limits<double>::infinity());
  for (; steps < 0; ++steps) x = std::nextafter(x, -std::numeric_limits<double>::infinity());
  return x;
}

// The double nearest to the break of the named function (where it jumps,
// bends or changes sign) nearest to x.
inline double nearest_break(std::string_view name, double x) {
  static const double force_kinks[] = {0, 0.25, 0.5, 1,   1.5, 2,   2.5, 3,   3.5, 4,   4.5,
                                       5, 5.5,  6,   6.5, 7,   7.5, 8,   8.5, 9,   9.5, 9.75};
  if (name == "heaviside_step_function") return 0;
  if (name == "unknown_function_1" || name == "function_to_be_integrated") return 1;
  if (name == "unknown_function_2") return std::nearbyint((x - 3 * hp / 4) / hp) * hp + 3 * hp / 4;
  if (name == "unknown_function_4") return std::nearbyint(x / period) * period;
  if (name == "unknown_function_6_steps") {
    double best = force_time[1];
    for (double t : force_time)
      if (t > 0 && std::fabs(t - x) < std::fabs(best - x)) best = t;
    return best;
  }
  if (name == "unknown_function_6") {
    const double start = 10 * std::floor(x / 10);
    double best = start;
    for (double t : force_kinks)
      if (std::fabs(start + t - x) < std::fabs(best - x)) best = start + t;
    return best;
  }
  if (name == "unknown_function_8") return std::nearbyint((x - hp / 2) / hp) * hp + hp / 2;
  return std::nearbyint(x / hp) * hp;  // the square and triangle waves, sine
}

inline const char* const function_names[] = {
    "heaviside_step_function", "unknown_function_1",        "unknown_function_2",       "unknown_function_3",
    "unknown_function_4",      "unknown_function_5",        "unknown_function_6",       "unknown_function_7",
    "unknown_function_8",      "function_to_be_integrated", "unknown_function_6_steps",
};

// `per_kind` intervals of each kind for each function: near 0; wide; far
// from 0 (|x| up to 1e8); starting on or a few ulps beside a break; one ulp
// wide; among the subnormals. A third of them reversed; tolerances spread
// over 1e-15 to 0.1.
inline std::vector<Case> random_cases(std::uint64_t seed, int per_kind) {
  Random rng(seed);
  std::vector<Case> cases;
  for (const char* name : function_names) {
    const std::string_view n = name;
    const bool steps = n == "heaviside_step_function";
    const bool clipped = n == "unknown_function_1" || n == "function_to_be_integrated";
    for (int i = 0; i < per_kind; ++i) {
      for (const char* kind : {"near 0", "wide", "far", "on a break", "one ulp", "tiny"}) {
        const std::string_view k = kind;
        const double sign = rng.below(2) ? 1 : -1;
        double a = 0, b = 0;
        if (k == "near 0") {
          a = rng.uniform(-20, 20);
          b = a + rng.uniform(0, 30);
        } else if (k == "wide") {
          if (steps || clipped) {
            // Wide and far both: up to 1e15 for the step, 1e90 for the square.
            const double top = steps ? 15 : 90;
            a = -std::pow(10, rng.uniform(0, top));
            b = std::pow(10, rng.uniform(0, top));
          } else {
            a = rng.uniform(-1e4, 1e4);
            b = a + rng.uniform(1e3, 5e3);
          }
        } else if (k == "far") {
          a = sign * std::pow(10, rng.uniform(3, 8));
          b = a + std::pow(10, rng.uniform(-6, 2));
        } else if (k == "on a break") {
          const double x = nearest_break(n, sign * std::pow(10, rng.uniform(0, 8)));
          a = ulps_away(x, rng.below(7) - 3);
          switch (rng.below(3)) {
            case 0:
              b = ulps_away(a, 1 + rng.below(40));
              break;
            case 1:
              b = a + std::pow(10, rng.uniform(-9, 0)) * std::fmax(1, std::fabs(a)) * 1e-6;
              break;
            default:
              b = a + rng.uniform(0, 20);
          }
        } else if (k == "one ulp") {
          a = sign * std::pow(10, rng.uniform(-3, 8));
          b = ulps_away(a, 1);
        } else {
          // Where products underflow: bounds from the smallest subnormal
          // to about 1e-286.
          a = sign * std::ldexp(rng.uniform(0, 1), -1074 + rng.below(125));
          b = a + std::ldexp(rng.uniform(0, 1), -1074 + rng.below(125));
        }
        if (rng.below(3) == 0) std::swap(a, b);
        const double tolerance = std::fmin(std::fmax(std::pow(10, rng.uniform(-15, -1)), 1e-15), 0.1);
        cases.push_back({name, a, b, tolerance, kind});
      }
    }
  }
  return cases;
}

}  // namespace integral_reference

#endif
