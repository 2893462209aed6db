// The jumps, ticks and sampling of a picture of a function (plot_marks.h).
#include "plot_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric_detail.h"

namespace etudes::numeric {
namespace {

// How close to a jump a sample counts as lying at it, and how far from it
// the limits on either side are read: a trillionth of |x| (of 1 near 0).
// That is far beyond where the computed function's jump may sit (a few
// ulps, about 1e-16 |x|, off for a rounded period reduction), and far
// within the distance between two breaks (0.25 at least) wherever the
// functions are numbers (|x| up to about 1.35e10).
double nearness(double at) { return 1e-12 * std::fmax(1, std::fabs(at)); }

// The places in [from, to] where f jumps, in increasing order; false when
// there are more than max_jump_marks.
bool jump_places(const Integrand& f, double from, double to, std::vector<double>& places) {
  if (!f.jumps) return true;
  for (const double p : f.points)
    if (p >= from && p <= to) places.push_back(p);
  if (f.step > 0) {
    for (const double offset : f.offsets) {
      const double first = std::ceil((from - offset) / f.step);
      const double last = std::floor((to - offset) / f.step);
      if (last - first + 1 > static_cast<double>(max_jump_marks)) return false;
      for (double k = first; k <= last; ++k) places.push_back(k * f.step + offset);
    }
  }
  std::sort(places.begin(), places.end());
  return places.size() <= max_jump_marks;
}

// "π/2", "-3π/2", "2π": halves halves of pi; "0" for none.
std::string pi_label(double halves) {
  if (halves == 0) return "0";
  std::string label = halves < 0 ? "-" : "";
  const double a = std::fabs(halves);
  const bool whole = std::fmod(a, 2) == 0;
  const double count = whole ? a / 2 : a;
  if (count != 1) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", count);
    label += digits;
  }
  label += "\u03c0";
  if (!whole) label += "/2";
  return label;
}

// "(x, y)" for a jump's dot: x as the tick at its place says it, or both
// in %g's shortest form to 4 digits.
std::string point_label(const JumpMark& jump, const std::vector<Tick>& ticks) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", jump.at + 0.0);
  std::string x = text;
  for (const Tick& t : ticks)
    if (t.at == jump.at) x = t.label;
  std::snprintf(text, sizeof text, "%.4g", jump.value + 0.0);
  return "(" + x + ", " + text + ")";
}

}  // namespace

std::vector<Tick> pi_ticks(double from, double to) {
  // Units of pi/2, then 1, 2 and 5 times a power of ten times pi.
  std::vector<double> units = {1};
  for (double power = 1; power <= 1e6; power *= 10)
    for (const double m : {2.0, 4.0, 10.0}) units.push_back(m * power);
  std::vector<Tick> ticks;
  for (const double halves : units) {
    const double unit = halves * (hp / 2);
    const double first = std::ceil(from / unit), last = std::floor(to / unit);
    const double count = last - first + 1;
    if (!(count <= 9)) continue;
    if (count < 2) break;
    for (double k = first; k <= last; ++k) ticks.push_back({k * unit, pi_label(k * halves)});
    break;
  }
  return ticks;
}

PlotMarks plot_marks(const Integrand& f, double lower, double upper, int n) {
  PlotMarks marks;
  marks.samples = n;
  const double steps = (upper - lower) / static_cast<double>(n);
  const double toward = steps < 0 ? -1 : 1;  // the samples' direction
  if (f.cycle > 0 && steps != 0 && std::isfinite(steps)) marks.per_cycle = f.cycle / std::fabs(steps);
  if (std::isfinite(lower) && std::isfinite(upper) && lower != upper) {
    marks.from = std::fmin(lower, upper);
    marks.to = std::fmax(lower, upper);
    if (f.cycle > 0 && std::fmod(f.cycle, period) == 0) marks.ticks = pi_ticks(marks.from, marks.to);
    std::vector<double> places;
    if (!jump_places(f, marks.from, marks.to, places)) {
      marks.jumps_left_out = true;
      places.clear();
    }
    // In the samples' order, each with the limit on their side first.
    if (steps < 0) std::reverse(places.begin(), places.end());
    for (const double at : places) {
      const JumpMark jump{at, f.f(at), f.f(at - toward * nearness(at)), f.f(at + toward * nearness(at)), n,
                          n,  {}};
      if (std::isfinite(jump.value) && std::isfinite(jump.before) && std::isfinite(jump.after) &&
          (jump.before != jump.value || jump.after != jump.value))
        marks.jumps.push_back(jump);
    }
  }

  // One pass over the samples, which advance monotonically: the first that
  // reaches each jump, and the first past it. A sample lies at a jump when
  // it is that near, or a quarter step near when the samples are closer.
  std::size_t reached = 0, passed = 0;
  long k = 0;
  auto& jumps = marks.jumps;
  const auto at_jump = [&](const JumpMark& j) { return std::fmin(nearness(j.at), std::fabs(steps) / 4); };
  sample_points(f.f, lower, upper, n, [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) ++marks.not_numbers;
    while (reached < jumps.size() && toward * (x - jumps[reached].at) >= -at_jump(jumps[reached]))
      jumps[reached++].first_at = k;
    while (passed < jumps.size() && toward * (x - jumps[passed].at) > at_jump(jumps[passed]))
      jumps[passed++].first_after = k;
    ++k;
    return true;
  });
  // A jump that no sample reaches lies beyond the last one.
  std::erase_if(jumps, [n](const JumpMark& j) { return j.first_at >= n; });
  if (jumps.size() <= max_labelled_jumps)
    for (JumpMark& jump : jumps) jump.label = point_label(jump, marks.ticks);
  return marks;
}

}  // namespace etudes::numeric
