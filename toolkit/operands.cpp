// Reading decimal digits with a limit.
#include "operands.h"

namespace etudes::toolkit {

Digits parse_digits(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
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

}  // namespace etudes::toolkit
