// plot_functions: the shared waves, the step-lookup force curve, and
// function_plot checked against the documented file, against snprintf("%e"),
// under a comma locale and by GNU Octave running the script.
#include "plot_functions.h"

#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric_test_util.h"
#include "process.h"
#include "wave_function_tests.h"

namespace {

using etudes::test::file_exists;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;
using numeric_test::nan;
using numeric_test::same_double;

TEST(StepForce, HoldsEachTabulatedForceUntilTheNextTime) {
  const numeric_test::ExactCase cases[] = {
      {"-1", unknown_function_6, -1, 0},
      {"0", unknown_function_6, 0, 0},
      {"0.25", unknown_function_6, 0.25, 1.6},
      {"0.3", unknown_function_6, 0.3, 1.6},
      {"1.75", unknown_function_6, 1.75, 4.5},
      {"4.99", unknown_function_6, 4.99, 1.1},
      {"5", unknown_function_6, 5, 1.05},
      {"100", unknown_function_6, 100, 1.05},
      {"nan", unknown_function_6, nan, 1.05},
      {"-inf", unknown_function_6, -numeric_test::inf, 0},
      {"inf", unknown_function_6, numeric_test::inf, 1.05},
  };
  for (const auto& c : cases) EXPECT_TRUE(same_double(c.func(c.x), c.want)) << c.name;
}

TEST(StepForce, ReturnsOnlyTabulatedForces) {
  const double forces[] = {0, 1.6, 3.1, 4.2, 4.5, 4.02, 3.1, 2.2, 1.5, 1.2, 1.1, 1.05};
  for (int k = -100; k <= 700; ++k) {
    const double f = unknown_function_6(k * 0.01);
    bool tabulated = false;
    for (double t : forces) tabulated = tabulated || f == t;
    EXPECT_TRUE(tabulated) << k * 0.01 << " gives " << f;
  }
}

// --- function_plot ---------------------------------------------------------

// A function that hands out prepared values in turn, so that any double can
// be put on the y line.
std::vector<double> handed_out;
std::size_t next_value = 0;
double next_prepared(double) { return handed_out.at(next_value++); }

std::string printf_e(double v, const char* tail) {
  char b[64];
  std::snprintf(b, sizeof b, "%e%s", v, tail);
  return b;
}

// The script as the documented algorithm writes it, formatted by snprintf.
std::string reference_script(double (*func)(double), double lower, double upper, int n) {
  const double steps = (upper - lower) / n;
  std::string s = "x = [";
  double at = lower;
  for (int k = 0; k < n; ++k, at += steps) s += printf_e(at, k + 1 < n ? ", " : "];\n");
  s += "y = [";
  at = lower;
  for (int k = 0; k < n; ++k, at += steps) s += printf_e(func(at), k + 1 < n ? ", " : "];\n");
  return s + "figure\nplot(x,y)\n";
}

TEST(FunctionPlot, WritesTheDocumentedStepFunctionScript) {
  TempDir dir;
  function_plot(heaviside_step_function, 0, 1, 4, dir.file("step.m").c_str());
  EXPECT_EQ(read_file(dir.file("step.m")), read_file(TEST_SOURCE_DIR "/golden/heaviside_0_1_4.m"));
}

TEST(FunctionPlot, OneStepWritesOnlyTheLowerLimit) {
  TempDir dir;
  function_plot(unknown_function_1, 3, 1e9, 1, dir.file("one.m").c_str());
  EXPECT_EQ(read_file(dir.file("one.m")), "x = [3.000000e+00];\ny = [9.000000e+00];\nfigure\nplot(x,y)\n");
}

TEST(FunctionPlot, SamplesByRepeatedAdditionOfTheStep) {
  // Ten additions of 0.1 land just below 1: printed as 1 on the x line but
  // sampled below the threshold of unknown_function_1.
  TempDir dir;
  function_plot(unknown_function_1, 0, 2, 20, dir.file("sq.m").c_str());
  const std::string script = read_file(dir.file("sq.m"));
  EXPECT_EQ(script, reference_script(unknown_function_1, 0, 2, 20));
  std::istringstream lines(script);
  std::string x_line, y_line;
  std::getline(lines, x_line);
  std::getline(lines, y_line);
  EXPECT_NE(x_line.find("9.000000e-01, 1.000000e+00, 1.100000e+00"), std::string::npos) << x_line;
  EXPECT_NE(y_line.find("0.000000e+00, 0.000000e+00, 1.210000e+00"), std::string::npos) << y_line;
}

TEST(FunctionPlot, DescendingAndEqualLimits) {
  TempDir dir;
  struct {
    double lower, upper;
    int n;
  } const cases[] = {{2, -1, 6}, {0.5, 0.5, 3}, {-1e-300, 1e300, 5}};
  for (const auto& c : cases) {
    function_plot(unknown_function_5, c.lower, c.upper, c.n, dir.file("d.m").c_str());
    EXPECT_EQ(read_file(dir.file("d.m")), reference_script(unknown_function_5, c.lower, c.upper, c.n))
        << c.lower << " " << c.upper;
  }
}

TEST(FunctionPlot, NoStepsTouchesNoFile) {
  TempDir dir;
  write_file(dir.file("kept.m"), "keep me\n");
  for (int n : {0, -1, -2147483647 - 1}) {
    function_plot(unknown_function_2, 0, 1, n, dir.file("kept.m").c_str());
    function_plot(unknown_function_2, 0, 1, n, dir.file("new.m").c_str());
    EXPECT_EQ(read_file(dir.file("kept.m")), "keep me\n") << n;
    EXPECT_FALSE(file_exists(dir.file("new.m"))) << n;
  }
}

TEST(FunctionPlot, AnUnopenableFileIsSkippedQuietly) {
  TempDir dir;
  function_plot(unknown_function_2, 0, 1, 3, dir.file("missing/plot.m").c_str());
  EXPECT_FALSE(file_exists(dir.file("missing/plot.m")));
  function_plot(unknown_function_2, 0, 1, 3, dir.path().c_str());  // a folder
}

TEST(FunctionPlot, ClosesTheFileItWrites) {
  // Every call opens a file; under a limit of 32 descriptors, 100 calls
  // that leaked their streams would run out and leave the file unwritten.
  TempDir dir;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 32;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int i = 0; i < 100; ++i) {
    const std::string name = dir.file("c" + std::to_string(i % 2) + ".m");
    function_plot(unknown_function_3, 0, i + 1, 2, name.c_str());
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(read_file(dir.file("c1.m")), reference_script(unknown_function_3, 0, 100, 2));
}

TEST(FunctionPlot, FormatsEveryDoubleAsPrintfDoes) {
  std::vector<double> values = {
      0.0,
      -0.0,
      numeric_test::tiny,
      -numeric_test::tiny,
      2.2250738585072014e-308,
      2.2250738585072009e-308,
      1.7976931348623157e308,
      -1.7976931348623157e308,
      numeric_test::inf,
      -numeric_test::inf,
      nan,
      -nan,
      1e100,
      1e-100,
      9.9999995,
      9.9999994999,
      0.99999995,
      1e-5,
      9.999999e-100,
      5e-324,
      1e21,
      123456789012345678.0,
      0.5,
      1.0000005,
  };
  // Exact ties at the seventh significant digit, which round to even.
  for (double t = 10000005; t < 10000200; t += 10) values.push_back(t);
  for (double t = 12345625; t < 12346000; t += 50) values.push_back(-t);
  // Random bit patterns cover every exponent, subnormals and NaN payloads.
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<double>(rng()));
  // The same with magnitudes from 2^-70 to 2^140, around the range that
  // function_plot converts in 128-bit integers.
  std::uniform_int_distribution<std::uint64_t> binary_exponents(1023 - 70, 1023 + 140);
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::bit_cast<double>((rng() & 0x800fffffffffffff) | binary_exponents(rng) << 52));
  // The doubles nearest to decimal ties d.dddddd5eX and their neighbours,
  // where rounding to seven digits is closest to going wrong; the all-nines
  // ones carry into the exponent.
  std::uniform_int_distribution<int> seven_digits(1000000, 9999999), exponents(-307, 307),
      ordinary_exponents(-20, 40);
  for (int i = 0; i < 8000; ++i) {
    char text[40];
    const int d = i % 10 == 0 ? 9999999 : seven_digits(rng);
    const int exponent = i % 2 ? exponents(rng) : ordinary_exponents(rng);
    std::snprintf(text, sizeof text, "%d.%06d5e%d", d / 1000000, d % 1000000, exponent);
    const double tie = std::strtod(text, nullptr);
    for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, numeric_test::inf)})
      values.push_back(i % 4 < 2 ? v : -v);
  }
  // Random magnitudes around 1, where most plotted values lie.
  std::uniform_real_distribution<double> around(-1000, 1000);
  for (int i = 0; i < 2000; ++i) values.push_back(around(rng));

  handed_out = values;
  next_value = 0;
  TempDir dir;
  const int n = static_cast<int>(values.size());
  function_plot(next_prepared, 0, 1, n, dir.file("all.m").c_str());
  EXPECT_EQ(next_value, values.size()) << "func is called once per point";

  std::string y_line = "y = [";
  for (int k = 0; k < n; ++k) y_line += printf_e(values[k], k + 1 < n ? ", " : "];\n");
  const std::string script = read_file(dir.file("all.m"));
  const auto start = script.find("y = [");
  ASSERT_NE(start, std::string::npos);
  const std::string got = script.substr(start, y_line.size());
  if (got != y_line) {
    // Name the first number that differs.
    for (int k = 0; k < n; ++k) {
      const std::string want = printf_e(values[k], "");
      ASSERT_NE(got.find(want), std::string::npos) << "missing " << want;
    }
  }
  EXPECT_EQ(got, y_line);
  EXPECT_EQ(script.substr(start + y_line.size()), "figure\nplot(x,y)\n");
}

// --- a comma locale --------------------------------------------------------

// Unsets ETUDES_RUN_WRAPPER while a helper tool (localedef, octave) runs:
// the wrapper is meant for this suite's own programs.
class WithoutRunWrapper {
 public:
  WithoutRunWrapper() {
    if (const char* w = std::getenv("ETUDES_RUN_WRAPPER")) saved_ = w, had_ = true;
    unsetenv("ETUDES_RUN_WRAPPER");
  }
  ~WithoutRunWrapper() {
    if (had_) setenv("ETUDES_RUN_WRAPPER", saved_.c_str(), 1);
  }
  WithoutRunWrapper(const WithoutRunWrapper&) = delete;
  WithoutRunWrapper& operator=(const WithoutRunWrapper&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

// The full path of a program found on PATH, or "".
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');) {
    const std::string p = (d.empty() ? "." : d) + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

TEST(FunctionPlot, WritesPointsNotCommasUnderACommaLocale) {
  TempDir dir;
  const std::string localedef = find_program("localedef");
  if (localedef.empty()) GTEST_SKIP() << "localedef is not installed: no comma locale to test with";
  {
    WithoutRunWrapper plain;
    // The single-byte charset compiles in half the time of UTF-8; the
    // numeric conventions, and so the comma, are the same.
    const auto made = run(localedef, {"-i", "de_DE", "-f", "ISO-8859-1", dir.file("de_DE.ISO-8859-1")});
    if (made.status != 0)
      GTEST_SKIP() << "cannot build the de_DE.ISO-8859-1 locale with localedef: " << made.err;
  }
  etudes::test::RunOptions comma;
  comma.env = {{"LOCPATH", dir.path()}, {"LC_ALL", "de_DE.ISO-8859-1"}};
  const auto child = run(NUMERIC_LOCALE_CHILD_PATH, {dir.file("comma.m")}, comma);
  if (child.status == 3 || child.status == 4)
    GTEST_SKIP() << "the locale built with localedef does not give a decimal comma";
  ASSERT_EQ(child.status, 0) << child.err;
  EXPECT_EQ(read_file(dir.file("comma.m")), reference_script(unknown_function_4, -1.5, 2.5, 8));
}

// --- GNU Octave runs the script --------------------------------------------

TEST(FunctionPlot, OctaveRunsTheScriptAndReadsTheSamples) {
  std::string octave = find_program("octave-cli");
  if (octave.empty()) octave = find_program("octave");
  if (octave.empty()) GTEST_SKIP() << "GNU Octave is not installed (Debian package octave)";

  const double lower = -2.75, upper = 9.5;
  const int n = 13;
  TempDir dir;
  function_plot(unknown_function_5, lower, upper, n, dir.file("plot_script.m").c_str());
  // Figures stay invisible, so no display and no plotting program is needed.
  const std::string commands =
      "set(0, 'defaultfigurevisible', 'off'); plot_script; "
      "printf('%d %d\\n', numel(x), numel(y)); printf('%.17g\\n', x, y); close all;";
  etudes::test::RunOptions headless;
  headless.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  headless.cwd = dir.path();
  headless.timeout_seconds = 60;
  etudes::test::RunResult result;
  {
    WithoutRunWrapper plain;
    result =
        run(octave, {"--no-gui", "--no-window-system", "--norc", "--quiet", "--eval", commands}, headless);
  }
  ASSERT_EQ(result.status, 0) << result.err;

  std::istringstream out(result.out);
  int nx = 0, ny = 0;
  out >> nx >> ny;
  ASSERT_EQ(nx, n) << result.out;
  ASSERT_EQ(ny, n) << result.out;
  // Octave must hold exactly the numbers the script shows: the samples as
  // "%e" rounds them.
  const double steps = (upper - lower) / n;
  std::vector<double> want_x, want_y;
  double at = lower;
  for (int k = 0; k < n; ++k, at += steps) {
    want_x.push_back(std::strtod(printf_e(at, "").c_str(), nullptr));
    want_y.push_back(std::strtod(printf_e(unknown_function_5(at), "").c_str(), nullptr));
  }
  for (int k = 0; k < n; ++k) {
    std::string v;
    out >> v;
    EXPECT_EQ(std::strtod(v.c_str(), nullptr), want_x[k]) << "x(" << k + 1 << ")";
  }
  for (int k = 0; k < n; ++k) {
    std::string v;
    out >> v;
    EXPECT_EQ(std::strtod(v.c_str(), nullptr), want_y[k]) << "y(" << k + 1 << ")";
  }
}

}  // namespace
