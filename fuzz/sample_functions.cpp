// Fuzz target for sample_functions: every function on any double (the input
// read as doubles, 8 bytes each). No undefined behaviour (the build adds
// UBSan), and each result stays in the function's range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "sample_functions.h"

namespace {

// A slack for the rounding of the period reduction at large arguments.
constexpr double slack = 1e-5;

bool in(double v, double low, double high) { return v >= low && v <= high; }

using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + sizeof(double) <= size; i += sizeof(double)) {
    double x;
    std::memcpy(&x, data + i, sizeof x);
    const double step = heaviside_step_function(x);
    check(step == 0 || step == 0.5 || step == 1);
    const double square = unknown_function_1(x);
    check(std::isnan(x) ? std::isnan(square) : square == (x < 1 ? 0 : x * x));
    const double wave = unknown_function_3(x);
    check(std::isnan(wave) || wave == -1 || wave == 0 || wave == 1);
    const double saw = unknown_function_4(x);
    check(std::isnan(saw) || in(saw, -slack, 1 + slack));
    const double triangle = unknown_function_5(x);
    check(std::isnan(triangle) || in(triangle, -slack, 1 + slack));
    const double force = unknown_function_6(x);
    check(std::isnan(force) || in(force, 0, 4.5 + slack));
    // Only infinities and huge arguments give NaN for a number.
    if (std::isfinite(x) && std::fabs(x) < 1e10) {
      check(!std::isnan(wave) && !std::isnan(saw) && !std::isnan(triangle) && !std::isnan(force));
    }
    const double s = unknown_function_7(x), c = unknown_function_8(x);
    check(std::isnan(s) == std::isnan(std::sin(x)) && (std::isnan(s) || s == std::sin(x)));
    check(std::isnan(c) == std::isnan(std::cos(x)) && (std::isnan(c) || c == std::cos(x)));
    const double sum = unknown_function_2(x);
    check(std::isnan(sum) || sum == s + c);
  }
  return 0;
}
