// The 31-point Gauss-Kronrod rule (Boost.Math's nodes and weights, with the
// 15-point Gauss rule inside them) on each piece between a function's
// breaks, carried in two doubles (double_double.h) and rounded to a double
// once, at the end, with a bound on its error made of:
//
// - the final rounding: the sum is hi + lo, the value printed is hi, and
//   |lo| is known exactly. Everything else is far smaller, so the bound is
//   within a few times the true error unless hi happens to be almost exactly
//   the integral;
// - the two-double roundings, each about u^2 = 2^-106 of the terms it
//   handles (the piece's midpoint and half width, the shape's value there,
//   the sine and cosine, the products and the sum);
// - the rule's own error, nothing on a polynomial piece and below 2^-150 of
//   a sinusoid's (see below), and the Kronrod-Gauss difference all the same;
// - underflow: below about 2^-968 a product's rounding error may itself
//   round, by half the smallest subnormal; a few of those per piece.
//
// The breaks are cut at exactly: the points are doubles, and k * step is
// two doubles exactly, so each piece lies on one side of every jump and the
// side is known without comparing a node with the jump.
//
// On a piece of half width s about its midpoint m, both rules take the
// pairs of nodes m +- s t_i together: f(m + y) + f(m - y) is 2 f(m) cos y
// for a sinusoid, and 2 (c0 + c2 y^2) for a polynomial c0 + c1 y + c2 y^2.
// The rules integrate polynomials of degree up to 29 (Gauss) and 46
// (Kronrod) exactly, so on a polynomial of degree 2 they give its integral,
// 2 s c0 + 2/3 c2 s^3, computed here from c0 and c2 alone; on a sinusoid
// they give s f(m) (w_0 + 2 sum w_i cos(s t_i)), and the Kronrod rule errs
// by at most 4 |f(m)| s^49 / 48!, below 2^-150 for s <= pi/2. No piece
// needs halving: every piece of a sinusoid is at most pi wide.
#include <cmath>
#include <cstddef>
#include <limits>

#include "double_double.h"
#include "kronrod_rule.h"
#include "numeric_detail.h"
#include "quadrature.h"

namespace etudes::numeric {
namespace {

using dd::DD;

// The unit roundoff u and its square, the relative rounding of two
// doubles; the smallest subnormal.
constexpr double u = 0x1p-53;
constexpr double u2 = u * u;
constexpr double smallest = std::numeric_limits<double>::denorm_min();

// The bound on one piece's underflow: some 50 two-double operations, each
// of whose products may lose up to twice half the smallest subnormal.
constexpr double underflow_per_piece = 256 * smallest;

constexpr DD two_thirds = dd::div(dd::from(2), 3);

double magnitude(DD x) { return std::fabs(x.hi) + std::fabs(x.lo); }

// Whether x lies strictly after (before) the double y; x normalized.
bool above(DD x, double y) { return x.hi > y || (x.hi == y && x.lo > 0); }
bool below(DD x, double y) { return x.hi < y || (x.hi == y && x.lo < 0); }

// Where a piece lies: the break it starts after (the k-th period's offset
// j; or the j-th point, -1 before the first), and its ends.
struct Branch {
  double k = 0;
  int j = -1;
};

// A piece's rule values (the Kronrod one, its integral; the Gauss one),
// and the bound on the Kronrod value's error beyond their difference.
struct PieceValue {
  DD kronrod;
  DD gauss;
  double error = 0;
};

// The polynomial c0 + c1 y + c2 y^2 about the midpoint, c0 in two doubles,
// |c1| at most `slope`, and `scale`: a bound on the magnitudes that c0 was
// computed from, which sets its rounding.
struct Polynomial {
  DD c0;
  double slope = 0;
  double c2 = 0;
  double scale = 0;
  bool exact = false;  // c0 exact, and so is 2 s c0 if the ends are doubles
};

// The Kronrod and Gauss sums w_0 + 2 sum w_i cos(s t_i) for one half
// width s, kept for the next piece of the same width.
struct CosineSums {
  DD s = {-1, 0};
  DD kronrod, gauss;
};

class Integrator {
 public:
  explicit Integrator(const Integrand& f) : f_(f) {}

  // The piece from a to b (a < b, exact or within 2u^2 of the break they
  // stand for), on `branch`.
  void piece(DD a, DD b, Branch branch) {
    const DD m = dd::scale(dd::add(a, b), 0.5);
    const DD width = dd::sub(b, a);
    const DD s = dd::scale(width, 0.5);
    const bool double_ends = a.lo == 0 && b.lo == 0;
    if (f_.shape != Shape::sinusoid) return add(polynomial(m, s, width, double_ends, branch));
    // Two doubles' ends give m and s exactly (but for underflow); the
    // sums of breaks round by 3u^2 of m and s.
    add(double_ends ? sinusoid(m, s, 0, 0) : sinusoid(m, s, 3 * u2 * magnitude(m), 3 * u2 * magnitude(s)));
  }

  // A piece of a sinusoid between two breaks, whose width is exactly the
  // step: its midpoint from its start, and half the step, which all the
  // inner pieces share.
  void whole_step(DD a) {
    const double half = f_.step / 2;
    const DD m = dd::add(a, half);
    add(sinusoid(m, dd::from(half), 2 * u2 * magnitude(m), 0));
  }

  bool failed() const { return !std::isfinite(sum_.hi) || !std::isfinite(errors_); }

  Quadrature result() const {
    Quadrature q;
    q.value = sum_.hi;
    // The errors and the magnitudes are added in plain floating point,
    // which may lose n u of them: allowed for, as for the final sums.
    const double grow = 1 + 2 * (pieces_ + 4) * u;
    q.error = (std::fabs(sum_.lo) + errors_ + 4 * u2 * partials_) * grow;
    // The sum of |hi| of each piece may exceed the sum of |integral| by as
    // much; the error bound q.error covers the rest.
    q.l1 = l1_ * (1 - (pieces_ + 4) * u);
    if (!std::isfinite(q.value) || !std::isfinite(q.error) || !std::isfinite(q.l1))
      q.status = QuadratureStatus::not_finite;
    return q;
  }

 private:
  void add(const PieceValue& v) {
    // AccurateDWPlusDW errs by 3u^2 of each partial sum; 4u^2 of its hi
    // covers that.
    sum_ = dd::add(sum_, v.kronrod);
    partials_ += std::fabs(sum_.hi);
    errors_ += v.error + magnitude(dd::sub(v.kronrod, v.gauss));
    l1_ += std::fabs(v.kronrod.hi);
    pieces_ += 1;
  }

  // f(m + y) = c0 + c1 y + c2 y^2: both rules give 2 s c0 + 2/3 c2 s^3,
  // 2 s being the width.
  PieceValue polynomial(DD m, DD s, DD width, bool double_ends, Branch branch) const {
    const Polynomial p = expand(m, branch);
    if (p.exact) {
      // A constant: 0, the width (exact where the ends are doubles), or the
      // width times c0, exact for a width of one double above underflow.
      const double c = p.c0.hi;
      const DD value = c == 0 ? DD{} : c == 1 ? width : c == -1 ? dd::neg(width) : dd::mul(width, c);
      const bool rounded =
          c != 0 &&
          (!double_ends || (std::fabs(c) != 1 && (width.lo != 0 || !(std::fabs(value.hi) >= 0x1p-960))));
      PieceValue v{value, value, 0};
      if (rounded) v.error = 8 * u2 * magnitude(value) + underflow_per_piece;
      return v;
    }
    DD value = dd::mul(width, p.c0);
    if (p.c2 != 0) value = dd::add(value, dd::mul(dd::mul(dd::mul(dd::mul(s, s), s), two_thirds), p.c2));
    PieceValue v{value, value, 0};
    const double sm = magnitude(s), mm = magnitude(m);
    // c0's rounding (32u^2 of its inputs), the midpoint's (4u^2 |m|) times
    // the slope, the half width's and midpoint's (4u^2 (|m| + s)) times
    // the largest |f|, and the products and the sum of the value (64u^2).
    const double largest = magnitude(p.c0) + p.slope * sm + p.c2 * sm * sm;
    v.error = 2 * sm * (32 * u2 * p.scale + 4 * u2 * mm * p.slope) + 8 * u2 * (mm + sm) * largest +
              64 * u2 * magnitude(value) + underflow_per_piece;
    return v;
  }

  // The shape on `branch`, expanded about m.
  Polynomial expand(DD m, Branch branch) const {
    Polynomial p;
    switch (f_.shape) {
      case Shape::levels: {
        const double level = f_.levels[static_cast<std::size_t>(branch.j + 1)];
        p.c0 = dd::from(level);
        p.exact = true;
        return p;
      }
      case Shape::clipped_square:
        if (branch.j < 0) {  // below 1
          p.exact = true;
          return p;
        }
        p.c0 = dd::mul(m, m);
        p.slope = 2 * magnitude(m);
        p.c2 = 1;
        p.scale = magnitude(p.c0);
        return p;
      case Shape::square_wave:
        p.c0 = dd::from(std::fmod(branch.k, 2) == 0 ? 1 : -1);
        p.exact = true;
        return p;
      case Shape::sawtooth: {
        // (m - k period) / period, k period exactly.
        const DD r = dd::sub(m, dd::two_prod(branch.k, period));
        p.c0 = dd::div(r, period);
        p.slope = 1 / period;
        p.scale = magnitude(p.c0);
        return p;
      }
      case Shape::triangle: {
        // Rising from k pi for even k, falling to (k + 1) pi for odd k.
        const bool rising = std::fmod(branch.k, 2) == 0;
        const DD r =
            rising ? dd::sub(m, dd::two_prod(branch.k, hp)) : dd::sub(dd::two_prod(branch.k + 1, hp), m);
        p.c0 = dd::div(r, hp);
        p.slope = 1 / hp;
        p.scale = magnitude(p.c0);
        return p;
      }
      case Shape::force_curve:
        return force_line(m, branch);
      case Shape::sinusoid:
        break;
    }
    return p;
  }

  // The force curve's segment from the kink j of the period k (period 10):
  // the table's line i = j on [time i, time i+1], or mirrored, i = 21 - j,
  // on [10 - time i+1, 10 - time i]: force i + (force i+1 - force i) d /
  // (time i+1 - time i), d the distance from time i (or from 10 - time i).
  // 10 k + time i is a double (|10 k| is below 2^35), and the times'
  // differences are powers of two, so d and the division are exact but
  // for the two doubles' rounding.
  Polynomial force_line(DD m, Branch branch) const {
    constexpr int last = n_data - 1;
    const bool mirrored = branch.j >= last;
    const int i = mirrored ? 2 * last - 1 - branch.j : branch.j;
    const double start = 10 * branch.k + (mirrored ? 10 - time[i] : time[i]);
    const DD d = mirrored ? dd::sub(dd::from(start), m) : dd::sub(m, dd::from(start));
    const DD rise = dd::two_sum(force[i + 1], -force[i]);
    const double run = time[i + 1] - time[i];
    Polynomial p;
    p.c0 = dd::add(dd::div(dd::mul(rise, d), run), force[i]);
    p.slope = std::fabs(rise.hi) / run * (1 + 4 * u);
    p.scale = force[i] + 2 * std::fabs(rise.hi);
    return p;
  }

  // sine * sin x + cosine * cos x about m, m and s within dm and ds of
  // the piece's: s f(m) times the rule's cosine sum. f is sin x, cos x =
  // sin(x + pi/2) or sin x + cos x = sqrt 2 sin(x + pi/4), each reduced
  // with its phase, so that near a zero of f its value is accurate
  // relative to itself.
  PieceValue sinusoid(DD m, DD s, double dm, double ds) {
    constexpr DD root_two = {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54};
    const bool both = f_.sine != 0 && f_.cosine != 0;
    const double phase = both ? 0.5 : f_.cosine != 0 ? 1 : 0;
    const DD wave = dd::sin_shifted(m, phase);
    const DD fm = both ? dd::mul(wave, root_two) : wave;
    const CosineSums& sums = cosine_sums(s);
    const DD sfm = dd::mul(s, fm);
    PieceValue v{dd::mul(sfm, sums.kronrod), dd::mul(sfm, sums.gauss), 0};
    const double amplitude = both ? 1.4142135623730952 : 1;
    const double sm = magnitude(s), mm = magnitude(m);
    // f(m): the sine within 64u^2 of itself and the reduction's error, m
    // within dm, the factor sqrt 2 7u^2; the cosine sums, fifteen positive
    // cosines of s t_i, each within 64u^2 of itself and of the error of
    // s t_i (7u^2), weighted and summed (10u^2), within 96u^2 of
    // themselves; the two products 14u^2. So 256u^2 of the value, and
    // the errors of the argument times the amplitude, s and the sum (at
    // most 2). The rule's own error, 4 |f(m)| s^49 / 48!, is below u^2 s
    // |f(m)| for s <= 2. The piece's ends are within dm + ds of those it
    // stands for, where |f| is at most |f(m)| + amplitude s.
    // |r| is at most 1.2 times the sine or cosine of it the wave is.
    const double reduction = 9 * u2 * (1.2 * magnitude(wave) + 0x1p-50 * mm) + 0x1p-160 * mm;
    v.error = 256 * u2 * magnitude(v.kronrod) + 2 * sm * amplitude * (reduction + dm) +
              2 * (dm + ds) * (magnitude(fm) + amplitude * sm) + underflow_per_piece;
    return v;
  }

  const CosineSums& cosine_sums(DD s) {
    if (s.hi == sums_.s.hi && s.lo == sums_.s.lo) return sums_;
    const KronrodRule& r = kronrod_rule;
    DD k = r.kronrod[0], g = r.gauss[0];
    for (std::size_t i = 1; i < 16; ++i) {
      const DD c = dd::scale(dd::sin_shifted(dd::mul(s, r.nodes[i]), 1), 2);
      k = dd::add(k, dd::mul(c, r.kronrod[i]));
      if (i % 2 == 0) g = dd::add(g, dd::mul(c, r.gauss[i / 2]));
    }
    sums_ = {s, k, g};
    return sums_;
  }

  const Integrand& f_;
  CosineSums sums_;
  DD sum_;
  double partials_ = 0;  // the sum of |partial sum|
  double errors_ = 0;
  double l1_ = 0;
  double pieces_ = 0;
};

}  // namespace

Quadrature integrate(const Integrand& f, double lower, double upper) {
  if (lower == upper) return {};
  // The module's function is not a number where its period reduction gives
  // up (|x| from about 1.35e10 for period 2 pi), and there f has no value.
  if (std::isnan(f.f(lower)) || std::isnan(f.f(upper))) return {QuadratureStatus::not_finite, 0, 0, 0};
  const double from = std::fmin(lower, upper), to = std::fmax(lower, upper);

  // k runs over every period that can hold a break of the interval, from
  // one whose breaks all lie at or below `from`.
  double first = 0, periods = 0;
  if (f.step > 0) {
    first = std::floor(from / f.step) - 1;
    periods = std::floor(to / f.step) - first + 2;
    if (!(periods * static_cast<double>(f.offsets.size()) <= max_pieces))
      return {QuadratureStatus::too_many_pieces, 0, 0, 0};
  }

  Integrator integrator(f);
  DD a = dd::from(from);
  Branch branch;
  bool after_break = false;  // a is a break, and the one before c
  // The break c of `at`, in increasing order: a piece from a to c if c lies
  // inside the interval, and c's branch from then on.
  const auto cut = [&](DD c, Branch at) {
    if (!above(c, from)) {
      branch = at;
      return true;
    }
    if (!below(c, to)) return true;
    if (after_break && f.shape == Shape::sinusoid)
      integrator.whole_step(a);
    else
      integrator.piece(a, c, branch);
    a = c;
    branch = at;
    after_break = true;
    return !integrator.failed();
  };
  for (std::size_t j = 0; j < f.points.size(); ++j)
    if (!cut(dd::from(f.points[j]), {0, static_cast<int>(j)})) return integrator.result();
  for (double i = 0; i < periods; ++i) {
    const double k = first + i;
    for (std::size_t j = 0; j < f.offsets.size(); ++j) {
      const DD c = dd::add(dd::two_prod(k, f.step), f.offsets[j]);
      if (!cut(c, {k, static_cast<int>(j)})) return integrator.result();
    }
  }
  integrator.piece(a, dd::from(to), branch);

  Quadrature q = integrator.result();
  if (lower > upper) q.value = -q.value;
  return q;
}

bool tolerance_met(const Quadrature& q, double tolerance) {
  // The integral of |f| is known to within the error bound too.
  return q.error <= tolerance * (q.l1 - q.error);
}

}  // namespace etudes::numeric
