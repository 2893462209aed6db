#include "to_base_operands.h"

#include <charconv>
#include <system_error>

#include "operands.h"

namespace etudes::convert {

namespace {

// Parses all of `text` as a decimal integer of type T. Returns the error:
// std::errc::invalid_argument for junk or an empty text (digits followed by
// anything else are junk, however many digits),
// std::errc::result_out_of_range for a value that does not fit.
template <typename T>
std::errc parse(std::string_view text, T& value) {
  text = toolkit::without_plus(text);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::errc::invalid_argument;
  return ec;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

std::string read_to_base_operands(std::string_view number, std::string_view base, ToBaseOperands& operands) {
  const std::errc number_error = parse(number, operands.number);
  if (number_error == std::errc::result_out_of_range)
    return "number out of the signed 64-bit range: " + quoted(number);
  if (number_error != std::errc{}) return "not a decimal number: " + quoted(number);
  if (parse(base, operands.base) != std::errc{} || operands.base < 2 || operands.base > 36)
    return "base must be a whole number from 2 to 36: " + quoted(base);
  return {};
}

}  // namespace etudes::convert
