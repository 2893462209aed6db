// plot_function's operands apart from its input and output: the reading of
// NAME, LOWER, UPPER and N with their messages. The program and the
// WebAssembly engine share them. Internal to the numeric programs (and the
// engine), never installed.
#ifndef ETUDES_NUMERIC_PLOT_OPERANDS_H
#define ETUDES_NUMERIC_PLOT_OPERANDS_H

#include <string>
#include <string_view>

#include "function_table.h"

namespace etudes::numeric {

struct PlotOperands {
  NamedFunction function;  // in plot_function's dialect
  double lower = 0;
  double upper = 0;
  int n = 0;  // 1 to INT_MAX
};

// Reads NAME, LOWER, UPPER and N in that order, as plot_function does.
// Returns what is wrong with the first bad one, in the program's words
// without its name ("LOWER is not a number: 'x'"; plot_function exits with
// status 2), or an empty string.
std::string read_plot_operands(std::string_view name, std::string_view lower, std::string_view upper,
                               std::string_view n, PlotOperands& operands);

}  // namespace etudes::numeric

#endif
