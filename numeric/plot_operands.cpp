// plot_function's operands and their messages.
#include "plot_operands.h"

#include "operands.h"

namespace etudes::numeric {

namespace {

// "WHAT: 'TEXT'AFTER", as the toolkit's reject() words a bad operand.
std::string rejected(const char* what, std::string_view text, const char* after = "") {
  return std::string(what) + ": '" + std::string(text) + "'" + after;
}

}  // namespace

std::string read_plot_operands(std::string_view name, std::string_view lower, std::string_view upper,
                               std::string_view n, PlotOperands& operands) {
  using toolkit::parse_operand;
  operands.function = find_function(name, Dialect::plot_functions);
  if (operands.function.function == nullptr)
    return rejected("unknown function", name, " (plot_function --list names them)");
  const auto from = parse_operand<double>(lower);
  if (!from) return rejected("LOWER is not a number", lower);
  const auto to = parse_operand<double>(upper);
  if (!to) return rejected("UPPER is not a number", upper);
  const auto count = parse_operand<int>(n);
  if (!count || *count < 1) return rejected("N is not a whole number from 1 to 2147483647", n);
  operands.lower = *from;
  operands.upper = *to;
  operands.n = *count;
  return {};
}

}  // namespace etudes::numeric
