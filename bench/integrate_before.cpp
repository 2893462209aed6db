// integrate_before NAME LOWER UPPER [TOLERANCE]: the anchor of integrate's
// benchmark.
// integrate's computation as it was before its error bound was made
// honest: the same cuts, each piece integrated by Boost.Math 1.74's
// gauss_kronrod<double, 31> with its own estimate, the pieces added with
// Neumaier's summation. Only the option parsing is left out (operands
// read by strtod, the tolerance 1e-10 unless given), which costs nothing
// beside the quadrature. Writes "VALUE\tESTIMATE"; exit 1 on bad operands.
#include <array>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "integrand.h"
#include "numeric_detail.h"
#include "sample_functions.h"

namespace {

namespace numeric = etudes::numeric;

// The doubles nearest to pi/2 and 3*pi/4 (the halving is exact).
constexpr double quarter_turn = numeric::hp / 2;
constexpr double three_eighths_turn = 3 * numeric::hp / 4;

// The kinks of the force curve within one period of 10: the table's times
// and their mirror images about 5 (0 and 10 being the same point).
constexpr auto force_kinks = [] {
  std::array<double, 2 * numeric::n_data - 2> kinks{};
  for (int i = 0; i < numeric::n_data; ++i) kinks[i] = numeric::time[i];
  for (int i = 1; i < numeric::n_data - 1; ++i)
    kinks[numeric::n_data + i - 1] = 10 - numeric::time[numeric::n_data - 1 - i];
  return kinks;
}();

constexpr double origin[] = {0};
constexpr double one[] = {1};
constexpr double quarter[] = {quarter_turn};
constexpr double three_eighths[] = {three_eighths_turn};

// Where a function is not smooth, or changes sign: the fixed `points`
// (exact doubles), or every k * step + offset. `jump`: the height of the
// jump there; 0 where it bends, or crosses zero, continuously.
struct Breaks {
  std::span<const double> points;
  double step;
  std::span<const double> offsets;
  double jump;
};

struct NamedFunction {
  std::string_view name;
  double (*func)(double);
  Breaks breaks;
};

const NamedFunction functions[] = {
    {"heaviside_step_function", heaviside_step_function, {origin, 0, {}, 1}},
    {"unknown_function_1", unknown_function_1, {one, 0, {}, 1}},
    {"unknown_function_2", unknown_function_2, {{}, numeric::hp, three_eighths, 0}},
    {"unknown_function_3", unknown_function_3, {{}, numeric::hp, origin, 2}},
    {"unknown_function_4", unknown_function_4, {{}, numeric::period, origin, 1}},
    {"unknown_function_5", unknown_function_5, {{}, numeric::hp, origin, 0}},
    {"unknown_function_6", unknown_function_6, {{}, 10, force_kinks, 0}},
    {"unknown_function_7", unknown_function_7, {{}, numeric::hp, origin, 0}},
    {"unknown_function_8", unknown_function_8, {{}, numeric::hp, quarter, 0}},
    {"function_to_be_integrated", function_to_be_integrated, {one, 0, {}, 1}},
};

// The most pieces an interval is cut into, and the evaluations the
// adaptive scheme may spend over all of them, which sets its depth.
constexpr double max_pieces = 1e6;
constexpr double evaluation_budget = 1 << 26;
constexpr unsigned kronrod_points = 31;
constexpr unsigned max_depth = 15;
using Rule = boost::math::quadrature::gauss_kronrod<double, kronrod_points>;

double ulp(double x) {
  x = std::fabs(x);
  return std::nextafter(x, std::numeric_limits<double>::infinity()) - x;
}

struct Cuts {
  std::vector<double> points;  // increasing
  double misplaced = 0;        // the most the rounded cuts at jumps can cost
};

// Where [lower, upper] (lower < upper) is cut; nullopt if into more than
// max_pieces.
std::optional<Cuts> cut_points(const NamedFunction& f, double lower, double upper) {
  Cuts cuts;
  const Breaks& b = f.breaks;
  for (double p : b.points)
    if (lower < p && p < upper) cuts.points.push_back(p);
  if (b.step > 0) {
    // k runs over every period that can hold a point of the interval.
    const double first = std::floor(lower / b.step) - 1;
    const double periods = std::floor(upper / b.step) - first + 2;
    if (!(periods * static_cast<double>(b.offsets.size()) <= max_pieces)) return std::nullopt;
    for (double i = 0; i < periods; ++i) {
      const double k = first + i;
      for (double offset : b.offsets) {
        const double c = k * b.step + offset;
        if (!(lower < c && c < upper) || (!cuts.points.empty() && c <= cuts.points.back())) continue;
        cuts.points.push_back(c);
        cuts.misplaced += b.jump * ulp(c) / 2;
      }
    }
  }
  return cuts;
}

struct Integral {
  double value = 0;
  double error = 0;  // Boost's estimates, summed over the pieces, and the cuts' cost
  double l1 = 0;     // the integral of |f|, summed likewise
};

// Integrates each piece between lower, the cuts and upper (lower < upper),
// adding the values with Neumaier's compensated summation.
Integral integrate_pieces(const NamedFunction& f, double lower, double upper, const Cuts& cut_points,
                          double tolerance) {
  const std::vector<double>& cuts = cut_points.points;
  const double pieces = static_cast<double>(cuts.size() + 1);
  // Each piece may take 2^(depth + 1) - 1 rules of kronrod_points
  // evaluations at worst.
  const double depth = std::floor(std::log2(evaluation_budget / (pieces * 2 * kronrod_points)));
  const unsigned levels = depth <= 0 ? 0 : depth >= max_depth ? max_depth : static_cast<unsigned>(depth);
  Integral total;
  total.error = cut_points.misplaced;
  double compensation = 0;
  double a = lower;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const double b = i < cuts.size() ? cuts[i] : upper;
    if (!(a < b)) continue;  // two cuts rounded to one double
    double error = 0, l1 = 0;
    const double v = Rule::integrate(f.func, a, b, levels, tolerance, &error, &l1);
    const double sum = total.value + v;
    compensation +=
        std::fabs(total.value) >= std::fabs(v) ? (total.value - sum) + v : (v - sum) + total.value;
    total.value = sum;
    total.error += error;
    total.l1 += l1;
    a = b;
  }
  total.value += compensation;
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 1;
  const NamedFunction* f = nullptr;
  for (const auto& g : functions)
    if (g.name == argv[1]) f = &g;
  const double lower = std::strtod(argv[2], nullptr), upper = std::strtod(argv[3], nullptr);
  if (f == nullptr || !(lower < upper)) return 1;
  const auto cuts = cut_points(*f, lower, upper);
  if (!cuts) return 1;
  const double tolerance = argc == 5 ? std::strtod(argv[4], nullptr) : 1e-10;
  const Integral result = integrate_pieces(*f, lower, upper, *cuts, tolerance);
  std::printf("%.17g\t%.3g\n", result.value, result.error);
  return 0;
}
