// integrate [--tolerance T] [--list] NAME LOWER UPPER: the definite integral
// of a function of the numeric programs' table (function_table.h: those of
// sample_functions, plot_functions' step-lookup force curve, integrand's
// function_to_be_integrated), by Gauss-Kronrod quadrature in two doubles
// (quadrature.h), written as the value (17 significant digits), a tab and a
// bound on its error (3 significant digits, rounded up). unknown_function_6
// is sample_functions' interpolated force curve, as it always was here.
//
// The interval is cut at the points where the function jumps or bends, and
// for sine and cosine where they change sign, so that each piece is smooth.
// The error bound covers the value's final rounding to a double, the
// two-double roundings before it, the rule's own error and underflow.
//
// The tolerance T is relative to the integral of |f|: it is reached when the
// error bound is at most T times that integral (which equals |integral|
// wherever f keeps its sign).
//
// Exit status: 0 on success; 2 for misuse or a bad operand; 3 when the
// tolerance is not reached (the value and the estimate are still written);
// 1 for a function that is not finite on the interval, a failed write, or
// any other failure.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "integrate_operands.h"
#include "options.h"
#include "program.h"
#include "quadrature.h"

namespace {

namespace numeric = etudes::numeric;
namespace toolkit = etudes::toolkit;

const toolkit::Program program{
    "integrate", "[--tolerance T] NAME LOWER UPPER\n   or: integrate --list",
    "Writes the definite integral from LOWER to UPPER of the function NAME of\n"
    "sample_functions (heaviside_step_function, unknown_function_1 to 8),\n"
    "plot_functions (unknown_function_6_steps, its step-lookup force curve) or\n"
    "integrand (function_to_be_integrated): the value with 17 significant\n"
    "digits, a tab, and the error estimate with 3. LOWER above UPPER gives the\n"
    "negated integral. unknown_function_6 is sample_functions' force curve,\n"
    "also called unknown_function_6_interpolated.\n"
    "\n"
    "  --tolerance T  the relative tolerance, from 1e-15 to 0.1 (default 1e-10):\n"
    "                 the error estimate may be at most T times the integral of |f|\n"
    "  --list         write the functions, one per line: the name and what it is\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failure, 2 misuse, 3 tolerance not reached.\n"};

int list_functions() {
  const std::string list = numeric::function_list(numeric::Dialect::sample_functions);
  std::fwrite(list.data(), 1, list.size(), stdout);
  return 0;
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

  numeric::IntegrateOperands operand;
  const std::string bad = numeric::read_integrate_operands(
      tolerance_text != nullptr ? std::optional<std::string_view>(tolerance_text) : std::nullopt, arg[0],
      arg[1], arg[2], operand);
  if (!bad.empty()) return 2 * toolkit::fail(program, "%s", bad.c_str());

  numeric::Quadrature result = numeric::integrate(*operand.f, operand.lower, operand.upper);
  if (result.status != numeric::QuadratureStatus::ok) {
    const std::string why = numeric::quadrature_failure(result.status, arg[0], arg[1], arg[2]);
    toolkit::fail(program, "%s", why.c_str());
    return result.status == numeric::QuadratureStatus::too_many_pieces ? 2 : 1;
  }

  char estimate[32];
  numeric::format_estimate(result.error, estimate);
  std::printf("%.17g\t%s\n", result.value + 0.0, estimate);  // + 0.0: no "-0"
  if (toolkit::check_stdout(program) != 0) return 1;
  if (!numeric::tolerance_met(result, operand.tolerance)) {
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
