// Reading decimal digits with a limit, and real numbers.
#include "operands.h"

#include <fast_float/fast_float.h>

#include <cmath>

namespace etudes::toolkit {

Digits parse_digits(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
  text = without_plus(text);
  if (text.empty()) return Digits::not_digits;
  std::uint64_t n = 0;
  bool beyond = false;
  for (const char c : text) {
    if (c < '0' || c > '9') return Digits::not_digits;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Stops growing once past the limit, so that it never overflows.
    if (beyond) continue;
    if (n > limit / 10 || (n == limit / 10 && digit > limit % 10))
      beyond = true;
    else
      n = n * 10 + digit;
  }
  value = beyond ? limit : n;
  return beyond ? Digits::beyond_limit : Digits::ok;
}

std::optional<double> parse_real(std::string_view s) {
  double value = 0;
  const auto [end, ec] = fast_float::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (std::isnan(value)) return value;
  // fast_float gives infinity for a number past the largest double and zero
  // for one below the smallest; std::from_chars calls both out of range.
  // Only a text that says inf, or a digit other than 0 before the
  // exponent, can tell them from a real infinity or zero.
  const bool spelled_infinite = s.find_first_of("iI") != std::string_view::npos;
  if (std::isinf(value) && !spelled_infinite) return std::nullopt;
  if (value == 0 && s.substr(0, s.find_first_of("eE")).find_first_of("123456789") != std::string_view::npos)
    return std::nullopt;
  return value;
}

std::string rejected_operand(const char* what, std::string_view text, const char* after) {
  return std::string(what) + ": '" + std::string(text) + "'" + after;
}

}  // namespace etudes::toolkit
