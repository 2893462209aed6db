// The functions the numeric programs offer, one table for plot_function and
// integrate: each with its name, a one-line description, and where it jumps,
// bends or changes sign, how steep it is and what shape it has between
// those breaks, which the integrator needs and the pictures show.
//
// Internal to the numeric programs, never installed: no input or output, no
// global state, nothing beyond the standard library, so that the same code
// serves a WebAssembly build.
#ifndef ETUDES_NUMERIC_FUNCTION_TABLE_H
#define ETUDES_NUMERIC_FUNCTION_TABLE_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace etudes::numeric {

// What a function is between its breaks, which the integrator evaluates in
// two doubles, its period reduction done exactly: the ideal function that
// the module's code computes in doubles.
enum class Shape : std::uint8_t {
  levels,          // levels[i] after the first i points (a step, the force held in steps)
  clipped_square,  // 0 below the one point, x^2 above it
  sinusoid,        // sine * sin x + cosine * cos x
  square_wave,     // 1 from k pi for even k, -1 for odd k, up to the next multiple of pi
  sawtooth,        // (x - k period) / period from k period on
  triangle,        // (x - k pi) / pi from k pi on for even k, ((k + 1) pi - x) / pi for odd k
  force_curve,     // the force table's lines, mirrored about 5, repeated every 10
};

// A function of the modules and what the integrator and the pictures must
// know of it. Its breaks are the fixed `points`, or every k * step + offset
// (k a whole number; offsets increasing, below step), never both; the
// interval is cut at each, so that every piece is smooth and keeps its
// sign. The integrator integrates its shape; `f` is the module's code, which
// the pictures sample and which bounds the interval integrate accepts (it
// is not a number where the module's period reduction gives up).
struct Integrand {
  std::string_view name;
  // One line, UTF-8: what the function is ("square wave, period 2π").
  std::string_view description;
  double (*f)(double) = nullptr;
  std::span<const double> points = {};
  double step = 0;  // 0: no periodic breaks
  std::span<const double> offsets = {};
  // Whether the function jumps at its breaks (a picture marks each jump
  // and breaks its line there); false where it is continuous. Only
  // functions whose breaks are the points alone, or k * step with the
  // single offset 0, jump: those breaks are doubles, or two doubles
  // exactly, so the integrator cuts at each jump exactly.
  bool jumps = false;
  // A bound on |f'| over [lo, hi], an interval without breaks inside.
  double (*slope)(double lo, double hi) = nullptr;
  Shape shape = Shape::levels;
  std::span<const double> levels = {};  // Shape::levels: one more than the points
  double sine = 0, cosine = 0;          // Shape::sinusoid
  // The period of the function's shape, whether or not its argument is
  // reduced (sine has 2 pi); 0 for a function that does not repeat.
  double cycle = 0;
};

// The functions, in the order --list names them: heaviside_step_function,
// unknown_function_1 to 5, both force curves (unknown_function_6_interpolated,
// sample_functions' unknown_function_6, and unknown_function_6_steps,
// plot_functions'), unknown_function_7 and 8, function_to_be_integrated.
std::span<const Integrand> integrands();

// Whose meaning the name unknown_function_6 has where the two modules
// differ: each program keeps that of the module it was written for.
enum class Dialect : std::uint8_t {
  sample_functions,  // integrate: the interpolated force curve
  plot_functions,    // plot_function: the step lookup
};

// A function as a program calls it: the name, in the table's own text (not
// the caller's), and the function; null for a name the table lacks.
struct NamedFunction {
  std::string_view name;
  const Integrand* function = nullptr;
};

// The function called `name` in a program of that dialect: a name of the
// table, or unknown_function_6 for the dialect's force curve.
NamedFunction find_function(std::string_view name, Dialect dialect);

// What --list writes: a line for each function, the name, spaces up to a
// column two beyond the longest name, and the description; unknown_function_6
// before both force curves, saying which of them it is.
std::string function_list(Dialect dialect);

}  // namespace etudes::numeric

#endif
