// The table of the functions plot_function and integrate offer: those of
// sample_functions, plot_functions' step-lookup force curve and integrand's
// function_to_be_integrated, each the module's own code (module_functions.h),
// with its description, where it jumps, bends or changes sign, how steep it
// is and what shape it has between its breaks.
#include <array>
#include <cmath>

#include "function_table.h"
#include "module_functions.h"
#include "numeric_detail.h"

namespace etudes::numeric {
namespace {

// The doubles nearest to pi/2 and 3*pi/4 (the halving is exact).
constexpr double quarter_turn = hp / 2;
constexpr double three_eighths_turn = 3 * hp / 4;

// The kinks of the force curve within one period of 10: the table's times
// and their mirror images about 5 (0 and 10 being the same point), in
// increasing order.
constexpr auto force_kinks = [] {
  std::array<double, 2 * n_data - 2> kinks{};
  for (int i = 0; i < n_data; ++i) kinks[i] = time[i];
  for (int i = 1; i < n_data - 1; ++i) kinks[n_data + i - 1] = 10 - time[n_data - 1 - i];
  return kinks;
}();

// The steepest segment of the force curve (1.6 over 0.25), and a little
// more for the rounding of that quotient.
constexpr double force_slope = [] {
  double steepest = 0;
  for (int i = 0; i + 1 < n_data; ++i) {
    const double rise = force[i + 1] - force[i];
    const double s = (rise < 0 ? -rise : rise) / (time[i + 1] - time[i]);
    if (s > steepest) steepest = s;
  }
  return steepest * (1 + 0x1p-40);
}();

// The inner times of the force table, where the step lookup jumps (it is
// 0 on both sides of time 0). Its levels are the forces themselves:
// force[0], 0, below time 1, force[i] from time i on.
constexpr auto force_steps = [] {
  std::array<double, n_data - 1> steps{};
  for (int i = 1; i < n_data; ++i) steps[i - 1] = time[i];
  return steps;
}();

constexpr double origin[] = {0};
// The step's values below and above 0.
constexpr double step_levels[] = {0, 1};
constexpr double one[] = {1};
constexpr double quarter[] = {quarter_turn};
constexpr double three_eighths[] = {three_eighths_turn};

// Bounds on |f'| between breaks. The constants are rounded up: sqrt(2)
// for sin x + cos x, 1 / (2 pi) for the sawtooth, 1 / pi for the triangle.
double flat(double, double) { return 0; }
double unit_slope(double, double) { return 1; }
double sine_plus_cosine_slope(double, double) { return 1.4142135623730951; }
double sawtooth_slope(double, double) { return 0.1591549430918954; }
double triangle_slope(double, double) { return 0.31830988618379075; }
double force_curve_slope(double, double) { return force_slope; }
// 0 below 1, 2x from 1 on (the interval is cut at 1).
double clipped_square_slope(double lo, double hi) {
  return hi > 1 ? 2 * std::fmax(std::fabs(lo), std::fabs(hi)) : 0;
}

// Each field not named is 0 or false: no breaks of that kind, no jumps,
// not periodic; the shape is levels.
const Integrand table[] = {
    {.name = "heaviside_step_function",
     .description = "unit step: 0 below 0, 0.5 at 0, 1 above",
     .f = sample_functions_heaviside_step_function,
     .points = origin,
     .jumps = true,
     .slope = flat,
     .levels = step_levels},
    {.name = "unknown_function_1",
     .description = "clipped square: 0 below 1, x² from 1 on",
     .f = sample_functions_unknown_function_1,
     .points = one,
     .jumps = true,
     .slope = clipped_square_slope,
     .shape = Shape::clipped_square},
    {.name = "unknown_function_2",
     .description = "sin x + cos x, period 2π",
     .f = sample_functions_unknown_function_2,
     .step = hp,
     .offsets = three_eighths,
     .slope = sine_plus_cosine_slope,
     .shape = Shape::sinusoid,
     .sine = 1,
     .cosine = 1,
     .cycle = period},
    {.name = "unknown_function_3",
     .description = "square wave, period 2π",
     .f = sample_functions_unknown_function_3,
     .step = hp,
     .offsets = origin,
     .jumps = true,
     .slope = flat,
     .shape = Shape::square_wave,
     .cycle = period},
    {.name = "unknown_function_4",
     .description = "sawtooth rising from 0 toward 1, period 2π",
     .f = sample_functions_unknown_function_4,
     .step = period,
     .offsets = origin,
     .jumps = true,
     .slope = sawtooth_slope,
     .shape = Shape::sawtooth,
     .cycle = period},
    {.name = "unknown_function_5",
     .description = "triangle wave between 0 and 1, period 2π",
     .f = sample_functions_unknown_function_5,
     .step = hp,
     .offsets = origin,
     .slope = triangle_slope,
     .shape = Shape::triangle,
     .cycle = period},
    {.name = "unknown_function_6_interpolated",
     .description = "interpolated force curve, period 10",
     .f = sample_functions_unknown_function_6,
     .step = 10,
     .offsets = force_kinks,
     .slope = force_curve_slope,
     .shape = Shape::force_curve,
     .cycle = 10},
    {.name = "unknown_function_6_steps",
     .description = "force curve held in steps",
     .f = plot_functions_unknown_function_6,
     .points = force_steps,
     .jumps = true,
     .slope = flat,
     .levels = force},
    {.name = "unknown_function_7",
     .description = "sin x, period 2π",
     .f = sample_functions_unknown_function_7,
     .step = hp,
     .offsets = origin,
     .slope = unit_slope,
     .shape = Shape::sinusoid,
     .sine = 1,
     .cycle = period},
    {.name = "unknown_function_8",
     .description = "cos x, period 2π",
     .f = sample_functions_unknown_function_8,
     .step = hp,
     .offsets = quarter,
     .slope = unit_slope,
     .shape = Shape::sinusoid,
     .cosine = 1,
     .cycle = period},
    {.name = "function_to_be_integrated",
     .description = "clipped square: 0 below 1, x² from 1 on",
     .f = integrand_function_to_be_integrated,
     .points = one,
     .jumps = true,
     .slope = clipped_square_slope,
     .shape = Shape::clipped_square},
};

// The bare name unknown_function_6, and what it is in each dialect.
constexpr std::string_view force_curve = "unknown_function_6";
const Integrand& interpolated = table[6];
const Integrand& steps = table[7];

}  // namespace

std::span<const Integrand> integrands() { return table; }

NamedFunction find_function(std::string_view name, Dialect dialect) {
  if (name == force_curve)
    return {force_curve, dialect == Dialect::sample_functions ? &interpolated : &steps};
  for (const Integrand& f : table)
    if (f.name == name) return {f.name, &f};
  return {};
}

std::string function_list(Dialect dialect) {
  std::size_t longest = 0;
  for (const Integrand& f : table) longest = f.name.size() > longest ? f.name.size() : longest;
  std::string list;
  const auto line = [&](std::string_view name, std::string_view description) {
    list.append(name).append(longest + 2 - name.size(), ' ').append(description).push_back('\n');
  };
  for (const Integrand& f : table) {
    if (&f == &interpolated)
      line(force_curve, dialect == Dialect::sample_functions
                            ? "the interpolated force curve (unknown_function_6_interpolated), as "
                              "sample_functions defines it"
                            : "the force curve held in steps (unknown_function_6_steps), as plot_functions "
                              "defines it");
    line(f.name, f.description);
  }
  return list;
}

}  // namespace etudes::numeric
