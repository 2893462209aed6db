// Numbers carried in two doubles, hi + lo with |lo| at most half an ulp of
// hi (106 bits), by error-free transformations: a rounded sum or product and
// its rounding error, which is itself a double. Written here, in a few
// lines, because no kept library gives them to both builds: libqd's
// double-double has no WebAssembly build in Debian, Boost 1.74 has no
// double-double back end, and binary128 is emulated in software (and its sine
// differs between glibc and musl). Every result is exact IEEE arithmetic,
// so the native program and the WebAssembly engine compute the same bits.
//
// The products use Dekker's split, not fma: x86-64's baseline has no fused
// multiply-add and WebAssembly has none at all, and the split gives the same
// exact result on both. The files that include this header must be compiled
// without contraction of a * b + c (-ffp-contract=off), which would break
// the split.
//
// Bounds on the relative error of each operation (u = 2^-53), without
// underflow: add 3u^2, add_double 2u^2, mul 7u^2, mul_double 3u^2,
// div_double 4u^2 (Joldes, Muller and Popescu, "Tight and rigorous error
// bounds for basic building blocks of double-word arithmetic", 2017). Below
// about 2^-968 a product's rounding error may itself round, by up to half
// the smallest subnormal.
//
// Internal to the numeric programs, never installed.
#ifndef ETUDES_NUMERIC_DOUBLE_DOUBLE_H
#define ETUDES_NUMERIC_DOUBLE_DOUBLE_H

#include <cmath>

namespace etudes::numeric::dd {

struct DD {
  double hi = 0;
  double lo = 0;
};

// a + b exactly (Knuth's TwoSum, any order of magnitude).
constexpr DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly where |a| >= |b| (or a is 0).
constexpr DD fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a split into two halves of 26 bits each, a = hi + lo exactly (Veltkamp).
// |a| must be below 2^996, where the product would overflow.
constexpr DD split(double a) {
  constexpr double splitter = 0x1p27 + 1;
  const double t = splitter * a;
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker's product), but for underflow: the error term is
// exact wherever a * b is above about 2^-968. Factors from 2^995 up are
// scaled down by 2^-54 first and the result back up, exactly.
constexpr DD two_prod(double a, double b) {
  constexpr double big = 0x1p995;
  if (a > big || a < -big) {
    const DD p = two_prod(a * 0x1p-54, b);
    return {p.hi * 0x1p54, p.lo * 0x1p54};
  }
  if (b > big || b < -big) {
    const DD p = two_prod(a, b * 0x1p-54);
    return {p.hi * 0x1p54, p.lo * 0x1p54};
  }
  const double p = a * b;
  const DD x = split(a), y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr DD from(double a) { return {a, 0}; }
constexpr DD neg(DD x) { return {-x.hi, -x.lo}; }
// x times a power of two: exact, but for underflow.
constexpr DD scale(DD x, double power_of_two) { return {x.hi * power_of_two, x.lo * power_of_two}; }

// x + y (AccurateDWPlusDW): relative error at most 3u^2 of the exact sum,
// however much x and y cancel.
constexpr DD add(DD x, DD y) {
  const DD s = two_sum(x.hi, y.hi);
  const DD t = two_sum(x.lo, y.lo);
  const DD v = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(v.hi, v.lo + t.lo);
}
constexpr DD sub(DD x, DD y) { return add(x, neg(y)); }

// x + b (DWPlusFP): relative error at most 2u^2.
constexpr DD add(DD x, double b) {
  const DD s = two_sum(x.hi, b);
  return fast_two_sum(s.hi, x.lo + s.lo);
}

// x * y (DWTimesDW1): relative error at most 7u^2.
constexpr DD mul(DD x, DD y) {
  const DD p = two_prod(x.hi, y.hi);
  return fast_two_sum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

// x * b (DWTimesFP1): relative error at most 3u^2.
constexpr DD mul(DD x, double b) {
  const DD p = two_prod(x.hi, b);
  return fast_two_sum(p.hi, p.lo + x.lo * b);
}

// x / b (DWDivFP1): relative error at most 4u^2.
constexpr DD div(DD x, double b) {
  const double q = x.hi / b;
  const DD p = two_prod(q, b);
  const double r = ((x.hi - p.hi) - p.lo + x.lo) / b;
  return fast_two_sum(q, r);
}

// The reduction of x + phase pi/2 (phase 0, 1/2 or 1) to r = x - (q -
// phase) pi/2, |r| <= about pi/4, and the quadrant q mod 4. pi/2 is taken
// as three doubles (53 bits each, the rest below 2^-163), the products of
// the first two by the whole or half-whole number q - phase exact and that
// of the third rounded, so that r keeps its 106 bits however far x is from
// 0: its error is at most 9u^2 (|r| + 2^-50 |x|) + 2^-160 |x|.
struct Reduced {
  DD r;
  int quadrant = 0;
};

inline Reduced reduce_half_pi(DD x, double phase) {
  constexpr double half_pi[] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110};
  constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
  Reduced out{x, 0};
  if (!std::isfinite(x.hi)) return out;
  // The half quadrant still to take off (phase 1/2), and the whole one.
  double half = phase - std::floor(phase);
  out.quadrant = static_cast<int>(phase - half);
  // One step suffices below 2^50; beyond, x 2/pi rounds to a whole number
  // some quadrants away, and the next step takes off the rest.
  for (int step = 0; step < 4 && (half != 0 || !(std::fabs(out.r.hi) <= 0.8)); ++step) {
    const double q = std::nearbyint(out.r.hi * two_over_pi + half);
    // q - half is exact below 2^52; beyond, the half waits for a later step.
    const double n = std::fabs(q) < 0x1p52 ? q - half : q;
    if (n != q) half = 0;
    DD r = sub(out.r, two_prod(n, half_pi[0]));
    r = sub(r, two_prod(n, half_pi[1]));
    r = add(r, -(n * half_pi[2]));
    out.r = r;
    out.quadrant = (out.quadrant + static_cast<int>(std::fmod(q, 4)) + 4) % 4;
  }
  return out;
}

// sin r and cos r for |r| <= 0.8, by their Taylor series through r^27 and
// r^28 in Horner's form over r^2: the terms left out are below 2^-112 of
// them, and each is within 64u^2 of itself.
struct SinCos {
  DD sin, cos;
};

namespace detail {
// (-1)^k / n! for the odd and the even n, in two doubles.
struct Coefficients {
  DD odd[14];
  DD even[15];
};
constexpr Coefficients taylor = [] {
  Coefficients c{};
  DD factorial_inverse = from(1);
  for (int n = 0; n <= 28; ++n) {
    if (n > 0) factorial_inverse = div(factorial_inverse, n);
    const DD term = (n / 2) % 2 == 0 ? factorial_inverse : neg(factorial_inverse);
    if (n % 2 == 1)
      c.odd[n / 2] = term;
    else
      c.even[n / 2] = term;
  }
  return c;
}();
}  // namespace detail

inline SinCos sin_cos_small(DD r) {
  const DD z = mul(r, r);
  DD s = detail::taylor.odd[13];
  for (int k = 12; k >= 0; --k) s = add(mul(s, z), detail::taylor.odd[k]);
  DD c = detail::taylor.even[14];
  for (int k = 13; k >= 0; --k) c = add(mul(c, z), detail::taylor.even[k]);
  return {mul(s, r), c};
}

// sin(x + phase pi/2) (phase 0, 1/2 or 1): within 64u^2 of itself and the
// reduction's error of r (reduce_half_pi).
inline DD sin_shifted(DD x, double phase) {
  const Reduced red = reduce_half_pi(x, phase);
  const SinCos k = sin_cos_small(red.r);
  switch (red.quadrant) {
    case 1:
      return k.cos;
    case 2:
      return neg(k.sin);
    case 3:
      return neg(k.cos);
    default:
      return k.sin;
  }
}

}  // namespace etudes::numeric::dd

#endif
