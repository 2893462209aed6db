// What a picture of a function shows beside its samples, in-process: the
// jumps where its line breaks, with the function's value and its limits;
// the ticks at multiples of pi; and the samples that are not numbers or too
// few a period.
#include "plot_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric_test_util.h"

namespace {

namespace numeric = etudes::numeric;
using numeric_test::pi;
using numeric_test::show;

const numeric::Integrand& function(const char* name) {
  return *numeric::find_function(name, numeric::Dialect::plot_functions).function;
}

struct Range {
  const char* name;
  double lower, upper;
  int n;
};

std::string what(const Range& r) {
  return std::string(r.name) + " " + show(r.lower) + " " + show(r.upper) + " " + std::to_string(r.n);
}

// The literal jumps: the step's value 0.5 between its limits, the clipped
// square's 1 above 0 (its 11th sample, 0.99999999999999989, lies at the
// jump), the force steps' right-continuous values, and a reversed range,
// whose samples meet the higher limit first; each with its point when there
// are at most three.
TEST(PlotMarks, MarksEachJumpWithTheValueAndBothLimits) {
  struct {
    Range range;
    std::vector<numeric::JumpMark> want;
  } const cases[] = {
      {{"heaviside_step_function", -1, 1, 400}, {{0, 0.5, 0, 1, 200, 201, "(0, 0.5)"}}},
      {{"heaviside_step_function", 0, 1, 4}, {{0, 0.5, 0, 1, 0, 1, "(0, 0.5)"}}},
      // Samples closer than a trillionth: only the one at 0 is at the jump.
      {{"heaviside_step_function", -1e-300, 1e-300, 4}, {{0, 0.5, 0, 1, 2, 3, "(0, 0.5)"}}},
      {{"unknown_function_1", 0, 2, 20}, {{1, 1, 0, 1, 10, 11, "(1, 1)"}}},
      {{"function_to_be_integrated", 2, 0, 20}, {{1, 1, 1, 0, 10, 11, "(1, 1)"}}},
      {{"unknown_function_6", 0.1, 0.6, 5},
       {{0.25, 1.6, 0, 1.6, 2, 2, "(0.25, 1.6)"}, {0.5, 3.1, 1.6, 3.1, 4, 5, "(0.5, 3.1)"}}},
      {{"unknown_function_6_steps", 4.6, 5.2, 3}, {{5, 1.05, 1.1, 1.05, 2, 3, "(5, 1.05)"}}},
      {{"unknown_function_4", 7, 5, 4}, {{2 * pi, 0, 0, 1, 2, 2, "(6.283, 0)"}}},
      // Labelled where the ticks say pi; more than three jumps, none.
      {{"unknown_function_4", -1, 12, 400},
       {{0, 0, 1, 0, 31, 31, "(0, 0)"}, {2 * pi, 0, 1, 0, 225, 225, "(2π, 0)"}}},
      {{"unknown_function_3", 0.5, 13, 50},
       {{pi, 0, 1, -1, 11, 11, ""},
        {2 * pi, 0, -1, 1, 24, 24, ""},
        {3 * pi, 0, 1, -1, 36, 36, ""},
        {4 * pi, 0, -1, 1, 49, 49, ""}}},
  };
  for (const auto& c : cases) {
    const numeric::PlotMarks marks =
        numeric::plot_marks(function(c.range.name), c.range.lower, c.range.upper, c.range.n);
    ASSERT_EQ(marks.jumps.size(), c.want.size()) << what(c.range);
    for (std::size_t j = 0; j < c.want.size(); ++j) {
      const auto &got = marks.jumps[j], &want = c.want[j];
      EXPECT_EQ(got.at, want.at) << what(c.range);
      EXPECT_EQ(got.value, want.value) << what(c.range);
      EXPECT_NEAR(got.before, want.before, 1e-9) << what(c.range);
      EXPECT_NEAR(got.after, want.after, 1e-9) << what(c.range);
      EXPECT_EQ(got.first_at, want.first_at) << what(c.range);
      EXPECT_EQ(got.first_after, want.first_after) << what(c.range);
      EXPECT_EQ(got.label, want.label) << what(c.range);
    }
    EXPECT_FALSE(marks.jumps_left_out);
  }
}

// The line through the samples, broken where the marks say, never crosses
// a jump: between two neighbours of one piece the function moves no more
// than its steepest slope times the step (the sawtooth's 1 / 2 pi, the
// clipped square's 4, sine plus cosine's sqrt 2), and each jump's value
// is the function's own there.
TEST(PlotMarks, BreaksTheLineAtEveryJumpAndNowhereElse) {
  const Range cases[] = {
      {"heaviside_step_function", -1, 1, 400},   {"unknown_function_1", 0, 2, 20},
      {"unknown_function_3", -10, 10, 400},      {"unknown_function_3", 10, -10, 97},
      {"unknown_function_4", -20, 20, 1000},     {"unknown_function_4", 1e7, 1e7 + 40, 300},
      {"unknown_function_6_steps", -1, 6, 700},  {"unknown_function_6_steps", 6, -1, 70},
      {"unknown_function_2", -10, 10, 400},      {"unknown_function_6_interpolated", -10, 10, 400},
      {"function_to_be_integrated", -1, 2, 301},
  };
  for (const Range& r : cases) {
    const numeric::Integrand& f = function(r.name);
    const numeric::PlotMarks marks = numeric::plot_marks(f, r.lower, r.upper, r.n);
    EXPECT_EQ(marks.jumps.empty(), !f.jumps) << what(r);
    std::vector<double> xs, ys;
    numeric::sample_points(f.f, r.lower, r.upper, r.n, [&](double x, double y) {
      xs.push_back(x);
      ys.push_back(y);
      return true;
    });
    const double step = std::fabs((r.upper - r.lower) / r.n);
    const double slope = f.slope(std::fmin(r.lower, r.upper), std::fmax(r.lower, r.upper));
    std::size_t next = 0;  // the next jump along the samples
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
      while (next < marks.jumps.size() && marks.jumps[next].first_after <= static_cast<long>(k)) ++next;
      const bool broken = next < marks.jumps.size() && marks.jumps[next].first_at <= static_cast<long>(k + 1);
      if (!broken) {
        EXPECT_LE(std::fabs(ys[k + 1] - ys[k]), slope * step * (1 + 1e-9) + 1e-12)
            << what(r) << ": samples " << k << " and " << k + 1 << " at " << show(xs[k]);
      }
    }
    for (const auto& jump : marks.jumps) {
      EXPECT_EQ(jump.value, f.f(jump.at)) << what(r);
      EXPECT_NE(jump.before, jump.after) << what(r) << " at " << show(jump.at);
    }
  }
}

// More jumps than a picture can mark, samples that are not numbers (the
// periodic functions beyond about 1.35e10), and too few samples a period.
TEST(PlotMarks, CountsWhatThePictureCannotShow) {
  struct {
    Range range;
    bool left_out;
    long not_numbers;
    double per_cycle;
  } const cases[] = {
      {{"unknown_function_3", 0, 1000, 4000}, true, 0, 8 * pi},
      {{"unknown_function_3", 1e10, 2e10, 400}, true, 260, 2 * pi / 2.5e7},
      // 101 jumps, 0 to 100 pi, are too many; 100 are not.
      {{"unknown_function_3", 0, 100 * pi + 1, 1000}, true, 0, 1000 * 2 * pi / (100 * pi + 1)},
      {{"unknown_function_3", 0, 99 * pi + 1, 1000}, false, 0, 1000 * 2 * pi / (99 * pi + 1)},
      {{"unknown_function_7", 0, 100, 100}, false, 0, 2 * pi},
      {{"unknown_function_6_interpolated", 0, 100, 80}, false, 0, 8},
      {{"heaviside_step_function", 0, 1e300, 3}, false, 0, 0},
      {{"unknown_function_1", -INFINITY, 2, 3}, false, 3, 0},
      {{"unknown_function_2", 1, 1, 5}, false, 0, 0},
  };
  for (const auto& c : cases) {
    const numeric::PlotMarks marks =
        numeric::plot_marks(function(c.range.name), c.range.lower, c.range.upper, c.range.n);
    EXPECT_EQ(marks.jumps_left_out, c.left_out) << what(c.range);
    if (c.left_out) {
      EXPECT_TRUE(marks.jumps.empty()) << what(c.range);
    }
    EXPECT_EQ(marks.samples, c.range.n);
    EXPECT_EQ(marks.not_numbers, c.not_numbers) << what(c.range);
    EXPECT_NEAR(marks.per_cycle, c.per_cycle, 1e-12 * c.per_cycle) << what(c.range);
  }
}

// Multiples of pi, or of pi/2 over a short range, or of 2, 5, 10, ... pi
// over a long one: 2 to 9 ticks, or none.
TEST(PlotMarks, PutsTicksAtMultiplesOfPi) {
  struct {
    double from, to;
    std::vector<std::string> labels;
    double unit;
  } const cases[] = {
      {-10, 10, {"-3π", "-2π", "-π", "0", "π", "2π", "3π"}, pi},
      {0, 2 * pi, {"0", "π/2", "π", "3π/2", "2π"}, pi / 2},
      {0, 4 * pi + 0.1, {"0", "π/2", "π", "3π/2", "2π", "5π/2", "3π", "7π/2", "4π"}, pi / 2},
      {-5, -1, {"-3π/2", "-π", "-π/2"}, pi / 2},
      {-100, 100, {"-30π", "-20π", "-10π", "0", "10π", "20π", "30π"}, 10 * pi},
      {1000, 1050, {"320π", "322π", "324π", "326π", "328π", "330π", "332π", "334π"}, 2 * pi},
      {0, 1, {}, 0},
      {1e10, 2e10, {}, 0},
  };
  for (const auto& c : cases) {
    const std::vector<numeric::Tick> ticks = numeric::pi_ticks(c.from, c.to);
    std::vector<std::string> labels;
    for (const auto& t : ticks) labels.push_back(t.label);
    EXPECT_EQ(labels, c.labels) << c.from << " to " << c.to;
    for (std::size_t i = 0; i + 1 < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i + 1].at - ticks[i].at, c.unit, 1e-9 * std::fabs(ticks[i].at) + 1e-12);
    for (const auto& t : ticks) EXPECT_TRUE(t.at >= c.from && t.at <= c.to) << t.label;
  }
  // Only the functions of period 2 pi have them.
  EXPECT_EQ(numeric::plot_marks(function("unknown_function_5"), -10, 10, 40).ticks.size(), 7u);
  EXPECT_TRUE(numeric::plot_marks(function("unknown_function_6_interpolated"), -10, 10, 40).ticks.empty());
  EXPECT_TRUE(numeric::plot_marks(function("unknown_function_1"), -10, 10, 40).ticks.empty());
}

}  // namespace
