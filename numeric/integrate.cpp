// integrate [--tolerance T] [--list] NAME LOWER UPPER: the definite integral
// of a function of sample_functions or of integrand's
// function_to_be_integrated, by Boost.Math's adaptive Gauss-Kronrod
// quadrature, written as the value (17 significant digits), a tab and the
// error estimate (3 significant digits, rounded up).
//
// Gauss-Kronrod converges fast only where the function is smooth, so the
// interval is cut into pieces at the points where the function is known to
// jump or bend, and for sine and cosine where they change sign, so that each
// piece's integral is well-conditioned. A cut at a multiple of pi is the
// double nearest it, within half a unit in the last place: the estimate
// adds that much of each jump's height, the most it can cost.
//
// The tolerance T is relative to the integral of |f|: it is reached when the
// error estimate is at most T times that integral (which equals |integral|
// wherever f keeps its sign).
//
// Exit status: 0 on success; 2 for misuse or a bad operand; 3 when the
// tolerance is not reached (the value and the estimate are still written);
// 1 for a function that is not finite on the interval, a failed write, or
// any other failure.
#include <array>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "integrand.h"
#include "numeric_detail.h"
#include "operands.h"
#include "options.h"
#include "program.h"
#include "sample_functions.h"

namespace {

namespace numeric = etudes::numeric;
namespace toolkit = etudes::toolkit;
using toolkit::find_named;
using toolkit::parse_operand;
using toolkit::reject;

const toolkit::Program program{
    "integrate", "[--tolerance T] NAME LOWER UPPER\n   or: integrate --list",
    "Writes the definite integral from LOWER to UPPER of the function NAME of\n"
    "sample_functions (heaviside_step_function, unknown_function_1 to 8) or\n"
    "integrand (function_to_be_integrated): the value with 17 significant\n"
    "digits, a tab, and the error estimate with 3. LOWER above UPPER gives the\n"
    "negated integral.\n"
    "\n"
    "  --tolerance T  the relative tolerance, from 1e-15 to 0.1 (default 1e-10):\n"
    "                 the error estimate may be at most T times the integral of |f|\n"
    "  --list         write the names of the functions, one per line, and exit\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failure, 2 misuse, 3 tolerance not reached.\n"};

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

// x with 3 significant digits, rounded up: an estimate never printed
// smaller than it is.
void format_estimate(double x, char (&out)[32]) {
  const int mode = std::fegetround();
  std::fesetround(FE_UPWARD);
  std::snprintf(out, sizeof out, "%.3g", x);
  std::fesetround(mode);
}

int list_functions() {
  for (const auto& f : functions) std::printf("%.*s\n", static_cast<int>(f.name.size()), f.name.data());
  return toolkit::check_stdout(program);
}

int run(int argc, char** argv) {
  using toolkit::usage_error;
  bool list = false;
  const char* tolerance_text = nullptr;
  static const option options[] = {{"list", no_argument, nullptr, 'l'},
                                   {"tolerance", required_argument, nullptr, 't'},
                                   {nullptr, 0, nullptr, 0}};
  const int first = toolkit::parse_options(program, argc, argv, options, [&](int code, const char* arg) {
    if (code == 'l') list = true;
    if (code == 't') tolerance_text = arg;
  });
  const int operands = argc - first;
  if (list) {
    if (tolerance_text != nullptr) usage_error(program, "--list takes no other option");
    if (operands > 0) usage_error(program, "--list takes no operand: '%s'", argv[first]);
    return list_functions();
  }
  if (operands < 3) usage_error(program, "missing operand");
  if (operands > 3) usage_error(program, "extra operand '%s'", argv[first + 3]);
  char** arg = argv + first;

  double tolerance = 1e-10;
  if (tolerance_text != nullptr) {
    const auto t = parse_operand<double>(tolerance_text);
    if (!t || !(*t >= 1e-15 && *t <= 0.1))
      return reject(program, "the tolerance is not a number from 1e-15 to 0.1", tolerance_text);
    tolerance = *t;
  }
  const NamedFunction* f = find_named(functions, arg[0]);
  if (f == nullptr) return reject(program, "unknown function", arg[0], " (integrate --list names them)");
  const auto lower = parse_operand<double>(arg[1]);
  if (!lower || !std::isfinite(*lower)) return reject(program, "LOWER is not a finite number", arg[1]);
  const auto upper = parse_operand<double>(arg[2]);
  if (!upper || !std::isfinite(*upper)) return reject(program, "UPPER is not a finite number", arg[2]);

  Integral result;
  if (*lower != *upper) {
    const double from = std::fmin(*lower, *upper), to = std::fmax(*lower, *upper);
    const auto cuts = cut_points(*f, from, to);
    if (!cuts) {
      std::fprintf(stderr,
                   "%s: %s jumps, bends or changes sign more than %.0f times from %s to %s: integrate "
                   "shorter intervals\n",
                   program.name, arg[0], max_pieces, arg[1], arg[2]);
      return 2;
    }
    result = integrate_pieces(*f, from, to, *cuts, tolerance);
    if (*lower > *upper) result.value = -result.value;
  }
  if (!std::isfinite(result.value) || !std::isfinite(result.error))
    return toolkit::fail(
        program,
        "the integral of %s from %s to %s is not a finite number (the function is NaN or infinite "
        "there, or the sum overflows)",
        arg[0], arg[1], arg[2]);

  char estimate[32];
  format_estimate(result.error, estimate);
  std::printf("%.17g\t%s\n", result.value + 0.0, estimate);  // + 0.0: no "-0"
  if (toolkit::check_stdout(program) != 0) return 1;
  if (result.error > tolerance * result.l1) {
    char l1[32];
    std::snprintf(l1, sizeof l1, "%.3g", result.l1);
    toolkit::fail(program, "tolerance %s not reached: the error estimate is %s for an integral of |f| of %s",
                  tolerance_text != nullptr ? tolerance_text : "1e-10", estimate, l1);
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
