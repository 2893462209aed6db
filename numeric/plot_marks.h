// What a picture of a function's samples shows beside them, worked out from
// the table of functions (function_table.h): where the function jumps, so
// that the line breaks there and dots mark its value and its limits, as a
// textbook draws them; ticks at multiples of pi for the functions of period
// 2 pi; and whether the samples can show the function at all.
//
// Internal to the numeric programs, never installed: no input or output, so
// that the same code serves a WebAssembly build.
#ifndef ETUDES_NUMERIC_PLOT_MARKS_H
#define ETUDES_NUMERIC_PLOT_MARKS_H

#include <cstddef>
#include <string>
#include <vector>

#include "function_table.h"

namespace etudes::numeric {

// Calls visit(x, f(x)) for each point that function_plot samples, in its
// order: x from lower by repeated addition of (upper - lower) / n, n points.
// Stops early when visit returns false.
template <class Visit>
void sample_points(double (*f)(double), double lower, double upper, int n, Visit&& visit) {
  const double steps = (upper - lower) / static_cast<double>(n);
  double x = lower;
  for (int k = 0; k < n; ++k) {
    if (!visit(x, f(x))) return;
    x += steps;
  }
}

// A jump among the samples, in their order: the function's value at `at`,
// its limit on the side of the samples that come before, and on the other
// side. The samples from index first_at up to first_after lie at the jump
// (within a trillionth of |at|, or of 1, and within a quarter of the step):
// a line through the samples breaks between first_at - 1 and first_after.
struct JumpMark {
  double at, value, before, after;
  long first_at, first_after;
  // "(0, 0.5)", "(2π, 0)": the point of the filled dot, for a picture with
  // at most max_labelled_jumps jumps; empty otherwise.
  std::string label;
};

// A tick on the x axis and its label ("-3π/2", "0", "2π"; ASCII minus, as
// the numbers of the y axis have it).
struct Tick {
  double at;
  std::string label;
};

// The most jumps a picture marks: more would merge into a band.
inline constexpr std::size_t max_jump_marks = 100;

// The most jumps a picture labels with their points.
inline constexpr std::size_t max_labelled_jumps = 3;

// The fewest samples a period of a periodic function needs for a picture
// to show its shape.
inline constexpr double min_samples_per_cycle = 8;

struct PlotMarks {
  long samples = 0;      // the points sampled (n)
  long not_numbers = 0;  // those whose x or f(x) is NaN or infinite
  // Samples per period of a periodic function (the period over the step);
  // 0 for a function that does not repeat or samples that do not advance.
  double per_cycle = 0;
  // The jumps within the samples' range, in their order; none when there
  // are more than max_jump_marks (then jumps_left_out).
  std::vector<JumpMark> jumps;
  bool jumps_left_out = false;
  // Ticks at multiples of pi or pi/2 over [from, to] for the functions of
  // period 2 pi, when 2 to 9 of them fit; else none.
  std::vector<Tick> ticks;
  // The x range the picture shows: lower and upper, in increasing order;
  // equal when there is no range to set (equal or non-finite limits).
  double from = 0, to = 0;
};

// What a picture of f sampled as function_plot samples it shows.
PlotMarks plot_marks(const Integrand& f, double lower, double upper, int n);

// Ticks at multiples of pi over [from, to]: every pi/2, pi, 2 pi, 5 pi,
// 10 pi, ... (the first unit that gives at most 9); none when fewer than 2
// fit.
std::vector<Tick> pi_ticks(double from, double to);

}  // namespace etudes::numeric

#endif
