// plot_function's operands and their messages.
#include "plot_operands.h"

#include "operands.h"

namespace etudes::numeric {

std::string read_plot_operands(std::string_view name, std::string_view lower, std::string_view upper,
                               std::string_view n, PlotOperands& operands) {
  using toolkit::parse_operand;
  using toolkit::rejected_operand;
  operands.function = find_function(name, Dialect::plot_functions);
  if (operands.function.function == nullptr)
    return rejected_operand("unknown function", name, " (plot_function --list names them)");
  const auto from = parse_operand<double>(lower);
  if (!from) return rejected_operand("LOWER is not a number", lower);
  const auto to = parse_operand<double>(upper);
  if (!to) return rejected_operand("UPPER is not a number", upper);
  const auto count = parse_operand<int>(n);
  if (!count || *count < 1) return rejected_operand("N is not a whole number from 1 to 2147483647", n);
  operands.lower = *from;
  operands.upper = *to;
  operands.n = *count;
  return {};
}

}  // namespace etudes::numeric
