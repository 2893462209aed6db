// Adaptive Gauss-Kronrod quadrature (Boost.Math's 31-point Kronrod nodes and
// weights, with the 15-point Gauss rule inside them) over the pieces between
// a function's breaks, with an error bound made of these parts:
//
// - the rule: per piece, the difference between the Kronrod and the Gauss
//   values, scaled to the piece, and never below the roundoff of the
//   piece's own sum, 50 epsilon times its integral of |f| (as QUADPACK
//   floors it);
// - cancellation: where f's computed value cancels to near 0, its absolute
//   rounding times the piece's width;
// - rounded arguments: f is evaluated at doubles near the nodes, and the
//   periodic functions reduce those in doubles, so f sees an argument off
//   by up to D (a few ulps of the largest |x| of the piece); that costs at
//   most the slope times D times the width;
// - jumps: a jump that is not at a double is cut at the nearest one, which
//   misplaces the jump's height over the distance between them; and a node
//   within about D of a jump may see the value from its other side, which
//   costs the jump's height times that node's weight;
// - underflow: below about 2^-960 rounding is absolute, by up to half the
//   smallest subnormal per operation, and a few of those are added where
//   the exact bound is positive;
// - the sum: the pieces are added with Neumaier's compensated summation,
//   whose error is bounded from the partial sums.
//
// Every piece is smooth (a polynomial of degree at most 2, or sine and
// cosine over at most pi), so the Gauss rule's error is far below the
// difference, which is mostly rounding.
#include <array>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "quadrature.h"

namespace etudes::numeric {
namespace {

// The unit roundoff u, half the spacing of the doubles at 1, and epsilon,
// that spacing.
constexpr double u = 0x1p-53;
constexpr double epsilon = 0x1p-52;

// The smallest subnormal double.
constexpr double smallest = std::numeric_limits<double>::denorm_min();

// The floor of a piece's rule error, in epsilons of its integral of |f|:
// the sum of 31 products rounds by at most about 17u of it, the weights, the
// width and f itself by a few u more.
constexpr double roundoff_floor = 50 * epsilon;

// The evaluations the adaptive scheme may spend over all pieces, which sets
// how often each may be halved, and the most halvings of a piece.
constexpr double evaluation_budget = 1 << 26;
constexpr int kronrod_points = 31;
constexpr int max_depth = 15;

// A piece narrower than this many ulps of its largest |x| gets the
// midpoint rule: the Kronrod nodes would fall on a few doubles.
constexpr double midpoint_ulps = 8;
// A piece narrower than this many ulps is not halved.
constexpr double min_halving_ulps = 64;

// A double's bits and back: std::bit_cast, which the WebAssembly build's
// C++ library (libc++ 13) does not have.
std::uint64_t bits_of(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
double from_bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The spacing of the doubles at |x|, without overflow at the largest:
// 2^(e - 52) for x in [2^e, 2^(e+1)), read off x's exponent field.
double ulp(double x) {
  const std::uint64_t exponent = bits_of(x) & 0x7ff0000000000000u;
  constexpr std::uint64_t digits = std::uint64_t{52} << 52;
  if (exponent > digits) return from_bits(exponent - digits);
  if (exponent == 0) return smallest;  // subnormal: the smallest spacing
  return from_bits(std::uint64_t{1} << ((exponent >> 52) - 1));
}

// The 31-point rule on [-1, 1], by the node's distance from the piece's
// ends: index 0 is the centre, index i > 0 the pair at +-t_i, held as
// 1 - t_i in units of the half width, so that a node near an end is
// computed from that end, accurately, and never falls outside the piece.
struct Rule {
  std::array<double, 16> d;        // 1 - t_i (1 at the centre)
  std::array<double, 16> kronrod;  // the Kronrod weights
  std::array<double, 16> gauss;    // the Gauss weights; 0 at the nodes Gauss lacks
};

Rule make_rule() {
  using Kronrod = boost::math::quadrature::gauss_kronrod<double, kronrod_points>;
  using Gauss = boost::math::quadrature::gauss<double, (kronrod_points - 1) / 2>;
  Rule r{};
  for (std::size_t i = 0; i < r.d.size(); ++i) {
    r.d[i] = 1 - Kronrod::abscissa()[i];
    r.kronrod[i] = Kronrod::weights()[i];
    // The Gauss nodes are the Kronrod nodes of even index, the centre
    // among them.
    r.gauss[i] = i % 2 == 0 ? Gauss::weights()[i / 2] : 0;
  }
  return r;
}

// Neumaier's compensated sum, with what bounds its error: each addition's
// rounding error is computed exactly and added to `compensation`, in plain
// floating point, which errs by at most n u times the sum of those errors,
// each at most u times its partial sum.
struct CompensatedSum {
  double sum = 0;
  double compensation = 0;
  double partials = 0;  // the sum of |partial sum|
  double terms = 0;

  void add(double v) {
    const double t = sum + v;
    compensation += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
    partials += std::fabs(t);
    terms += 1;
  }
  double value() const { return sum + compensation; }
  // u |value| for the last rounding, n u^2 sum |partial| for the
  // compensation; doubled for the rounding of this bound itself.
  double error() const { return 2 * (u * std::fabs(value()) + terms * u * u * partials); }
};

class Integrator {
 public:
  Integrator(const Integrand& f, double tolerance)
      : f_(f), tolerance_(tolerance), rule_(make_rule()), period_ulp_(f.period > 0 ? ulp(f.period) : 0) {}

  void set_depth(int depth) { depth_ = depth; }

  // Integrates [a, b] (a < b, no break inside), halving it while the
  // Kronrod-Gauss difference exceeds both the tolerance and what rounding
  // alone can make of it.
  void piece(double a, double b, int depth) {
    double w = b - a;
    double s = w / 2;
    if (!std::isfinite(w)) {  // [-DBL_MAX, DBL_MAX] and the like
      s = b / 2 - a / 2;
      w = 2 * s;
    }
    const double x_ulp = ulp(std::fabs(a) > std::fabs(b) ? a : b);
    const double shift = argument_error(x_ulp, s);
    const double slope = f_.slope(a, b);
    if (w < midpoint_ulps * x_ulp) return midpoint(a, w, s, x_ulp, shift, slope);

    const Rule& r = rule_;
    const double fc = f_.f(a + s);
    double k = r.kronrod[0] * fc;
    double g = r.gauss[0] * fc;
    double abs_sum = r.kronrod[0] * std::fabs(fc);
    double largest = std::fabs(fc);
    for (std::size_t i = 1; i < r.d.size(); ++i) {
      const double offset = s * r.d[i];
      const double fl = f_.f(a + offset);
      const double fr = f_.f(b - offset);
      k += r.kronrod[i] * (fl + fr);
      g += r.gauss[i] * (fl + fr);
      abs_sum += r.kronrod[i] * (std::fabs(fl) + std::fabs(fr));
      if (!(std::fabs(fl) <= largest)) largest = std::fabs(fl);
      if (!(std::fabs(fr) <= largest)) largest = std::fabs(fr);
    }
    const double value = k * s;
    const double l1 = abs_sum * s;
    const double difference = std::fabs(k - g) * s;
    const double floor = roundoff_floor * l1;
    const double at_risk = weight_near_jumps(a, b, s, x_ulp, shift);
    double evaluation = f_.cancellation * w;
    if (slope > 0) evaluation += slope * w * shift;
    if (at_risk > 0) evaluation += (f_.jump + 2 * slope * shift) * at_risk * s;
    if (underflow_possible(largest, s, l1) &&
        (largest > 0 || f_.cancellation > 0 || slope > 0 || at_risk > 0))
      evaluation += smallest * (4 + abs_sum + 16 * s);
    // Rounding alone makes K and G differ by up to the floor and twice
    // what the nodes' evaluations may be off (the weights' differences add
    // up to at most 4, against 2 for the Kronrod weights).
    if (depth > 0 && difference > floor + 2 * evaluation && difference > tolerance_ * l1 &&
        w >= min_halving_ulps * x_ulp) {
      const double mid = a + s;
      piece(a, mid, depth - 1);
      piece(mid, b, depth - 1);
      return;
    }
    // The comparison is false for a NaN difference, which must stay NaN.
    add(value, (floor > difference ? floor : difference) + evaluation, l1);
  }

  void piece(double a, double b) { piece(a, b, depth_); }

  // A jump of height `jump` at x = hi + lo (exactly) misplaced to the
  // nearest double within the interval.
  void misplaced(double height_times_distance) { misplaced_ += height_times_distance; }

  bool failed() const { return !std::isfinite(sum_.sum) || !std::isfinite(errors_); }

  Quadrature result() const {
    Quadrature q;
    q.value = sum_.value();
    q.l1 = l1_;
    // The error bounds themselves are summed in plain floating point,
    // which may lose n u of them.
    q.error = (errors_ + misplaced_ + sum_.error()) * (1 + 2 * (sum_.terms + 3) * u);
    if (!std::isfinite(q.value) || !std::isfinite(q.error) || !std::isfinite(q.l1))
      q.status = QuadratureStatus::not_finite;
    return q;
  }

 private:
  // How far from the intended point f may effectively be evaluated, on a
  // piece of half width s whose largest |x| has spacing x_ulp. The node
  // a + s (1 - t) is rounded once (at most an ulp, allowing for the next
  // binade), and s (1 - t) carries the rounding of the width, of 1 - t and
  // of the product (5u s, taken as 6u s). Reducing by a rounded n * 2 pi
  // adds the product's rounding (up to an ulp of x) and that of adding
  // the period back (half an ulp of the period); an exact reduction only
  // the latter, and the force curve's mirror another half.
  double argument_error(double x_ulp, double s) const {
    const double node = x_ulp + 6 * u * s;
    switch (f_.reduction) {
      case Reduction::none:
        return node;
      case Reduction::exact:
        return node + period_ulp_;
      case Reduction::rounded:
        return node + x_ulp + period_ulp_;
    }
    return node + x_ulp + period_ulp_;
  }

  // Whether a jump of f lies within r of x. The jumps are at the points, or
  // at k * step (the functions that jump have the one offset 0).
  bool jump_within(double x, double r) const {
    if (f_.jump == 0) return false;
    for (double p : f_.points)
      if (std::fabs(p - x) <= r) return true;
    if (f_.step > 0) {
      const double k = std::nearbyint(x / f_.step);
      for (double j = k - 1; j <= k + 1; ++j)
        if (std::fabs(std::fma(j, f_.step, -x)) <= r) return true;
    }
    return false;
  }

  // Below about 2^-960 the products of the rule (with weights down to
  // 2^-8, nodes' offsets down to 2^-9 of s) and the halving of the width
  // may round absolutely, by half the smallest subnormal each, where the
  // relative floor sees nothing; and a bound that is positive may itself
  // round to 0. Where that can happen and the exact bound is positive, a
  // few smallest subnormals more, for the 31 products, the halving and the
  // scaling, cover it.
  static bool underflow_possible(double largest, double s, double l1) {
    constexpr double tiny = 0x1p-960;
    return largest < tiny || s < tiny || l1 < tiny;
  }

  // The Kronrod weight of the nodes that may see a jump from its other
  // side. The function's own jump sits within `shift` of the true one; a
  // jump lies within an ulp of an end (the cut) or outside the piece. A
  // node at distance s d from the end is at risk only if
  // s d <= 2 shift + ulp; it may then see the value across the jump: the
  // height, plus the slope over twice the shift.
  double weight_near_jumps(double a, double b, double s, double x_ulp, double shift) const {
    if (f_.jump == 0) return 0;
    const double reach = shift + x_ulp;
    const double at_risk = shift + reach;
    const Rule& r = rule_;
    if (s * r.d.back() > at_risk) return 0;  // the outermost node is far enough
    double weight = 0;
    const bool near_a = jump_within(a, reach), near_b = jump_within(b, reach);
    for (std::size_t i = 0; i < r.d.size(); ++i) {
      if (s * r.d[i] > at_risk) continue;
      if (i == 0) {
        if (near_a || near_b) weight += r.kronrod[0];
        continue;
      }
      if (near_a) weight += r.kronrod[i];
      if (near_b) weight += r.kronrod[i];
    }
    return weight;
  }

  // The midpoint rule on a piece a few ulps wide: f at the midpoint times
  // the width. f differs from that value by at most a jump (if one is
  // near) and the slope over the width and the argument's error.
  void midpoint(double a, double w, double s, double x_ulp, double shift, double slope) {
    const double fm = f_.f(a + s);
    const double value = w * fm;
    const double l1 = w * std::fabs(fm);
    const double jump = jump_within(a + s, s + shift + x_ulp) ? f_.jump : 0;
    const double spread = slope > 0 ? slope * (w + 2 * shift) : 0;
    double error = w * (jump + spread + f_.cancellation) + roundoff_floor * l1;
    // As in piece(): the two products may underflow.
    if (underflow_possible(std::fabs(fm), w, l1) &&
        (fm != 0 || jump > 0 || spread > 0 || f_.cancellation > 0))
      error += 4 * smallest;
    add(value, error, l1);
  }

  void add(double value, double error, double l1) {
    sum_.add(value);
    errors_ += error;
    l1_ += l1;
  }

  const Integrand& f_;
  double tolerance_;
  Rule rule_;
  double period_ulp_;
  int depth_ = 0;
  CompensatedSum sum_;
  double errors_ = 0;
  double l1_ = 0;
  double misplaced_ = 0;
};

// The exact position hi + lo of the jump at k * step: the product's
// rounding error is a double, which fma yields exactly.
struct ExactPoint {
  double hi, lo;
};

// Whether x = hi + lo lies strictly between lower and upper.
bool strictly_inside(ExactPoint x, double lower, double upper) {
  return (x.hi > lower || (x.hi == lower && x.lo > 0)) && (x.hi < upper || (x.hi == upper && x.lo < 0));
}

}  // namespace

Quadrature integrate(const Integrand& f, double lower, double upper, double tolerance) {
  if (lower == upper) return {};
  const double from = std::fmin(lower, upper), to = std::fmax(lower, upper);

  // k runs over every period that can hold a break of the interval.
  double first = 0, periods = 0;
  if (f.step > 0) {
    first = std::floor(from / f.step) - 1;
    periods = std::floor(to / f.step) - first + 2;
    if (!(periods * static_cast<double>(f.offsets.size()) <= max_pieces))
      return {QuadratureStatus::too_many_pieces, 0, 0, 0};
  }
  const double pieces =
      periods * static_cast<double>(f.offsets.size()) + static_cast<double>(f.points.size()) + 1;
  // Each piece may take 2^(depth + 1) - 1 rules at worst.
  const double depth = std::floor(std::log2(evaluation_budget / (pieces * 2 * kronrod_points)));

  Integrator integrator(f, tolerance);
  integrator.set_depth(depth <= 0 ? 0 : depth >= max_depth ? max_depth : static_cast<int>(depth));
  double a = from;
  // Cuts at c (from < c < to, after the last); a jump there is misplaced
  // by its exact distance.
  const auto cut = [&](ExactPoint c) {
    if (f.jump > 0 && strictly_inside(c, from, to)) integrator.misplaced(f.jump * std::fabs(c.lo));
    if (!(from < c.hi && c.hi < to) || !(a < c.hi)) return true;
    integrator.piece(a, c.hi);
    a = c.hi;
    return !integrator.failed();
  };
  for (double p : f.points)
    if (!cut({p, 0})) return integrator.result();
  for (double i = 0; i < periods; ++i) {
    const double k = first + i;
    for (double offset : f.offsets) {
      const double hi = k * f.step + offset;
      // Only the jumps (offset 0) need the exact position.
      const double lo = f.jump > 0 && std::isfinite(hi) ? std::fma(k, f.step, -hi) : 0;
      if (!cut({hi, lo})) return integrator.result();
    }
  }
  integrator.piece(a, to);

  Quadrature q = integrator.result();
  if (lower > upper) q.value = -q.value;
  return q;
}

bool tolerance_met(const Quadrature& q, double tolerance) {
  // The integral of |f| is known to within the error bound too.
  return q.error <= tolerance * (q.l1 - q.error);
}

}  // namespace etudes::numeric
