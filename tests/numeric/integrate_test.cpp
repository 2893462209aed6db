// The integrate program, run as a process, against integrals worked out
// here from antiderivatives and, for the force curve, from its table by
// trapezoids, and against those of integral_reference.h; and its output
// against the bound its quadrature computes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "integral_reference.h"
#include "process.h"
#include "quadrature.h"

namespace {

using etudes::test::matches_golden;
using etudes::test::run;

const std::string golden = TEST_SOURCE_DIR "/golden";

// The constants the sample functions are defined with: pi, and the period
// 2 * pi, as doubles. The periodic functions repeat with exactly that
// double period, so 4 * period (a power of two times it, exact) bounds a
// whole number of their periods.
constexpr double hp = 3.141592653589793;
constexpr double period = hp + hp;

std::string text(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// The force curve's table, and the integral over its times (0 to 5) of the
// straight lines between its points, the trapezoid sum; or of the steps
// that hold each force up to the next time, the rectangle sum.
const double force_time[] = {0, 0.25, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
const double force_value[] = {0, 1.6, 3.1, 4.2, 4.5, 4.02, 3.1, 2.2, 1.5, 1.2, 1.1, 1.05};
long double force_half_period(bool steps) {
  long double sum = 0;
  for (int i = 0; i + 1 < 12; ++i)
    sum += (static_cast<long double>(force_time[i + 1]) - force_time[i]) *
           (steps ? force_value[i] : (static_cast<long double>(force_value[i]) + force_value[i + 1]) / 2);
  return sum;
}

struct Output {
  double value = NAN;
  double estimate = NAN;
};

// The one line "VALUE\tESTIMATE\n"; false if the output is anything else.
bool parse(const std::string& out, Output& o) {
  char tail = 0;
  return !out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1 &&
         std::sscanf(out.c_str(), "%lf\t%lf%c", &o.value, &o.estimate, &tail) == 3 && tail == '\n';
}

// The printed estimate is not smaller than the error, and within the
// tolerance (relative to the integral of |f|) unless the exit status says
// it is not; the default tolerance is always met here.
TEST(Integrate, MatchesIntegralsKnownExactly) {
  const long double force = force_half_period(false);
  const long double steps = force_half_period(true);
  const double b = hp / 2;  // the double nearest pi/2
  struct {
    const char* what;
    const char* name;
    double lower, upper;
    long double exact;
    long double l1;  // the integral of |f|
  } const cases[] = {
      {"clipped square from 0 to 3", "function_to_be_integrated", 0, 3, 26.0L / 3, 26.0L / 3},
      {"the same in sample_functions", "unknown_function_1", 0, 3, 26.0L / 3, 26.0L / 3},
      {"clipped square from -5 to 0.5", "unknown_function_1", -5, 0.5, 0, 0},
      {"clipped square from 2 down to -1", "function_to_be_integrated", 2, -1, -7.0L / 3, 7.0L / 3},
      {"step from -2 to 3", "heaviside_step_function", -2, 3, 3, 3},
      {"square wave over 4 periods", "unknown_function_3", 0, 4 * period, 0,
       4 * static_cast<long double>(period)},
      {"square wave over 2 periods from -period", "unknown_function_3", -period, period, 0,
       2 * static_cast<long double>(period)},
      // 2048 cuts, each the double nearest a multiple of pi.
      {"square wave over 1024 periods", "unknown_function_3", 0, 1024 * period, 0,
       1024 * static_cast<long double>(period)},
      {"sawtooth over 1024 periods", "unknown_function_4", 0, 1024 * period,
       512 * static_cast<long double>(period), 512 * static_cast<long double>(period)},
      {"sawtooth over 4 periods", "unknown_function_4", 0, 4 * period, 2 * static_cast<long double>(period),
       2 * static_cast<long double>(period)},
      {"triangle wave over 4 periods", "unknown_function_5", 0, 4 * period,
       2 * static_cast<long double>(period), 2 * static_cast<long double>(period)},
      {"force curve over its table", "unknown_function_6", 0, 5, force, force},
      {"force curve over 2 periods", "unknown_function_6", -5, 15, 4 * force, 4 * force},
      {"force curve mirrored", "unknown_function_6", 5, 10, force, force},
      {"the same by its other name", "unknown_function_6_interpolated", 5, 10, force, force},
      {"force steps over their table", "unknown_function_6_steps", 0, 5, steps, steps},
      {"force steps from -1 to 7", "unknown_function_6_steps", -1, 7, steps + 2.0L * force_value[11],
       steps + 2.0L * force_value[11]},
      {"sine from 0 to pi", "unknown_function_7", 0, hp, 1 - std::cos(static_cast<long double>(hp)), 2},
      {"sine over 3 half periods", "unknown_function_7", 0, 3 * hp,
       1 - std::cos(static_cast<long double>(3 * hp)), 3 * 2},
      {"cosine from 0 to pi/2", "unknown_function_8", 0, b, std::sin(static_cast<long double>(b)), 1},
      {"sine plus cosine from 0 to pi/2", "unknown_function_2", 0, b,
       1 - std::cos(static_cast<long double>(b)) + std::sin(static_cast<long double>(b)), 2},
  };
  struct {
    const char* option;
    double tolerance;
  } const tolerances[] = {{nullptr, 1e-10}, {"1e-14", 1e-14}, {"1e-3", 1e-3}, {"1e-15", 1e-15}, {"0.1", 0.1}};
  for (const auto& c : cases) {
    for (const auto& t : tolerances) {
      SCOPED_TRACE(std::string(c.what) + ", tolerance " + text(t.tolerance));
      std::vector<std::string> args;
      if (t.option) args = {"--tolerance", t.option};
      args.insert(args.end(), {c.name, text(c.lower), text(c.upper)});
      const auto r = run(INTEGRATE_PATH, args);
      Output o;
      ASSERT_TRUE(parse(r.out, o)) << r.out << r.err;
      const long double error = std::fabs(o.value - c.exact);
      EXPECT_LE(error, o.estimate) << r.out;
      if (r.status == 3 && t.option) {
        EXPECT_GT(o.estimate, t.tolerance * c.l1) << r.out;
        continue;
      }
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_LE(error, t.tolerance * c.l1) << r.out;
    }
  }
}

TEST(Integrate, NegatesForReversedBoundsAndGivesZeroForEqualOnes) {
  const auto up = run(INTEGRATE_PATH, {"unknown_function_4", "-1", "2.5"});
  const auto down = run(INTEGRATE_PATH, {"unknown_function_4", "2.5", "-1"});
  ASSERT_EQ(up.status, 0) << up.err;
  ASSERT_EQ(down.status, 0) << down.err;
  EXPECT_EQ("-" + up.out, down.out);
  // Zero, never "-0", when the bounds are equal or when a zero integral
  // is negated.
  for (const auto& args : std::vector<std::vector<std::string>>{{"unknown_function_2", "2", "2"},
                                                                {"unknown_function_2", "-0", "0"},
                                                                {"heaviside_step_function", "0", "-1"}}) {
    const auto r = run(INTEGRATE_PATH, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\t0\n") << args[0] << " " << args[1] << " " << args[2];
  }
}

// The printed estimate is at least the true error, and exit status 0
// comes only with the tolerance met for the true integral of |f|. The
// value printed is the quadrature's, the estimate its bound rounded up.
::testing::AssertionResult honest(const std::vector<std::string>& args, double tolerance,
                                  const etudes::test::RunResult& r) {
  const std::string name = args[args.size() - 3];
  const double a = std::strtod(args[args.size() - 2].c_str(), nullptr);
  const double b = std::strtod(args.back().c_str(), nullptr);
  std::string what = "integrate";
  for (const auto& arg : args) what += " " + arg;
  Output o;
  if (!parse(r.out, o)) return ::testing::AssertionFailure() << what << ": " << r.out << r.err;
  const auto* f = etudes::numeric::find_function(name, etudes::numeric::Dialect::sample_functions).function;
  if (f == nullptr) return ::testing::AssertionFailure() << what << ": no such function";
  const etudes::numeric::Quadrature q = etudes::numeric::integrate(*f, a, b);
  if (o.value != q.value || !(o.estimate >= q.error))
    return ::testing::AssertionFailure() << what << ": " << r.out << "the quadrature gives " << text(q.value)
                                         << " and the bound " << text(q.error);
  const integral_reference::Exact e = integral_reference::exact(name, a, b);
  const integral_reference::Q error = integral_reference::abs_q(integral_reference::Q(o.value) - e.value);
  if (error > integral_reference::Q(o.estimate))
    return ::testing::AssertionFailure()
           << what << ": " << r.out << "the true error is " << text(static_cast<double>(error));
  if (r.status == 0 && error > integral_reference::Q(tolerance) * e.l1)
    return ::testing::AssertionFailure()
           << what << ": exit 0, but the true error is " << text(static_cast<double>(error))
           << " for an integral of |f| of " << text(static_cast<double>(e.l1));
  if (r.status == 3 && r.err.find(" not reached: ") == std::string::npos)
    return ::testing::AssertionFailure() << what << ": exit 3 with " << r.err;
  if (r.status != 0 && r.status != 3) return ::testing::AssertionFailure() << what << ": exit " << r.status;
  return ::testing::AssertionSuccess();
}

// The intervals where the estimate was found below the true error, or the
// exit status 0 with the tolerance missed, or nothing integrated; and those
// where a good value was refused for an estimate far above its error.
TEST(Integrate, BoundsTheErrorInTheReportedCases) {
  struct {
    std::vector<std::string> args;
    double tolerance;
    int status;
  } const cases[] = {
      {{"heaviside_step_function", "0", "100"}, 1e-10, 0},
      {{"heaviside_step_function", "0", "1e15"}, 1e-10, 0},
      {{"unknown_function_7", "1", "1.000001"}, 1e-10, 0},
      {{"heaviside_step_function", "-1000", "1000"}, 1e-10, 0},
      // Rounded nodes and period reductions far from 0.
      {{"unknown_function_5", "-24999994.064670686", "-24999948.949671"}, 1e-10, 0},
      {{"unknown_function_6", "10004.433497761507", "10012.997482020199"}, 1e-10, 0},
      // An ulp or two wide, on a jump: cut exactly at the jump.
      {{"unknown_function_3", "-433.5397861953915", "-433.53978619539146"}, 1e-10, 0},
      {{"--tolerance", "1e-6", "unknown_function_4", "596.9026041820606", "596.9026041820607"}, 1e-6, 0},
      // Where the rule's own rounding is the error to bound: an estimate
      // made of the Kronrod-Gauss difference alone falls short here.
      {{"--tolerance", "1.26e-11", "unknown_function_8", "8.7838659822350425e-05", "0.0011776225521408841"},
       1.26e-11,
       0},
      {{"--tolerance", "8.49e-09", "unknown_function_3", "1.0119883627650605", "5.2618298985689647"},
       8.49e-09,
       0},
      {{"--tolerance", "9.32e-06", "unknown_function_6_steps", "2.6636578142147127", "3.0165277344754204"},
       9.32e-06,
       0},
      // A bound at the largest double is a finite bound.
      {{"heaviside_step_function", "1e308", "1.7976931348623157e308"}, 1e-10, 0},
      {{"heaviside_step_function", "1.7976931348623157e308", "-1.7976931348623157e308"}, 1e-10, 0},
      // Refused once, each with a value within its tolerance.
      {{"--tolerance", "1.09e-14", "unknown_function_2", "-1781478.4189067772", "-673872.2901087266"},
       1.09e-14,
       0},
      {{"--tolerance", "2.7e-14", "unknown_function_6", "-8406060.876451457", "-8406060.837651225"},
       2.7e-14,
       0},
      {{"--tolerance", "2.63e-10", "unknown_function_1", "0.9999999999999988", "1.0"}, 2.63e-10, 0},
      {{"--tolerance", "0.00178", "unknown_function_4", "-5.762305345107104e-251", "1.8510988656892837e-87"},
       0.00178,
       0},
      // One ulp from the jump of the clipped square, where it is continuous.
      {{"unknown_function_1", "1.0", "1.0000000000000002"}, 1e-10, 0},
  };
  for (const auto& c : cases) {
    const auto r = run(INTEGRATE_PATH, c.args);
    EXPECT_TRUE(honest(c.args, c.tolerance, r));
    EXPECT_EQ(r.status, c.status) << c.args[c.args.size() - 3] << " " << r.out << r.err;
  }
}

// A sample of the seeded table that quadrature_test runs in-process, here
// through the program's printing and exit status.
TEST(Integrate, BoundsTheErrorOverASampleOfTheSeededTable) {
  for (const integral_reference::Case& c : integral_reference::random_cases(2024, 1)) {
    const std::vector<std::string> args = {"--tolerance", text(c.tolerance), c.name, text(c.a), text(c.b)};
    EXPECT_TRUE(honest(args, c.tolerance, run(INTEGRATE_PATH, args))) << c.kind;
  }
}

// The integral of the sawtooth from 0 to 1e-200 is about 8e-402, below the
// smallest double: the value 0, an estimate of a few of the smallest
// doubles, and an integral of |f| of 0, which no tolerance is relative to:
// exit status 3.
TEST(Integrate, SaysWhenTheToleranceIsNotReached) {
  const auto r = run(INTEGRATE_PATH, {"unknown_function_4", "0", "1e-200"});
  EXPECT_EQ(r.status, 3);
  Output o;
  ASSERT_TRUE(parse(r.out, o)) << r.out;
  EXPECT_EQ(o.value, 0);
  EXPECT_GT(o.estimate, 0);
  EXPECT_EQ(r.err.rfind("integrate: tolerance 1e-10 not reached: the error estimate is ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(Integrate, AnswersListHelpAndVersion) {
  EXPECT_TRUE(matches_golden(run(INTEGRATE_PATH, {"--list"}), golden, "integrate_list"));
  const auto help = run(INTEGRATE_PATH, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: integrate [--tolerance T] NAME LOWER UPPER\n", 0), 0u) << help.out;
  const auto version = run(INTEGRATE_PATH, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "integrate (etudes) " ETUDES_VERSION "\n");
}

TEST(Integrate, RejectsBadInput) {
  struct {
    const char* name;
    std::vector<std::string> args;
  } const cases[] = {
      {"no_args", {}},
      {"too_few", {"unknown_function_1", "0"}},
      {"too_many", {"unknown_function_1", "0", "1", "2"}},
      {"unknown_option", {"--tolerances", "1e-3", "unknown_function_1", "0", "1"}},
      {"list_extra", {"--list", "unknown_function_1"}},
      {"tolerance_missing", {"--tolerance"}},
      {"tolerance_text", {"--tolerance", "tight", "unknown_function_1", "0", "1"}},
      {"tolerance_zero", {"--tolerance", "0", "unknown_function_1", "0", "1"}},
      {"tolerance_too_small", {"--tolerance", "1e-16", "unknown_function_1", "0", "1"}},
      {"tolerance_too_large", {"--tolerance", "0.2", "unknown_function_1", "0", "1"}},
      {"tolerance_nan", {"--tolerance", "nan", "unknown_function_1", "0", "1"}},
      {"unknown_name", {"unknown_function_9", "0", "1"}},
      {"plot_functions_only", {"function_plot", "0", "1"}},
      {"lower_nan", {"unknown_function_1", "nan", "1"}},
      {"lower_text", {"unknown_function_1", "one", "1"}},
      {"lower_plus_minus", {"unknown_function_1", "+-1", "1"}},
      {"upper_inf", {"unknown_function_1", "0", "inf"}},
      {"upper_minus_inf", {"unknown_function_1", "0", "-inf"}},
      {"too_many_pieces", {"unknown_function_3", "0", "1e9"}},
      {"too_many_pieces_of_the_force_curve", {"unknown_function_6", "0", "1e6"}},  // 22 kinks a period
      {"no_finite_integral", {"unknown_function_1", "0", "1e200"}},
      {"no_finite_integral_up_to_the_largest_double",
       {"function_to_be_integrated", "0", "1.7976931348623157e308"}},
      {"no_finite_integral_below_the_largest_double",
       {"function_to_be_integrated", "0", "1.7976931348623155e308"}},
      {"beyond_the_period_count", {"unknown_function_4", "2e10", "2.0000001e10"}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(matches_golden(run(INTEGRATE_PATH, c.args), golden, std::string("integrate_") + c.name))
        << c.name;
  }
}

TEST(Integrate, ReportsAFailedWriteToStandardOutput) {
  for (const char* args : {"--list", "unknown_function_5 0 1"}) {
    const auto r = run("/bin/sh", {"-c", std::string("exec \"$0\" ") + args + " >/dev/full", INTEGRATE_PATH});
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, "integrate: cannot write to standard output: No space left on device\n") << args;
  }
}

}  // namespace
