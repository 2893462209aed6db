// Reading operands: numbers with their limits, and names from a table.
// Each program words its own message for a bad operand; what counts as a
// number is decided here, once.
#ifndef ETUDES_TOOLKIT_OPERANDS_H
#define ETUDES_TOOLKIT_OPERANDS_H

#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace etudes::toolkit {

// The whole text as a double, in std::from_chars' grammar (digits with a
// point and an exponent, inf, infinity, nan, nan(chars), no blanks, no
// hexadecimal); nullopt for anything else, and for a number too large for
// a double or so small that it would round to zero. The one reader of real
// numbers of both builds, native and WebAssembly (whose C++ library has no
// from_chars for double): fast_float's, which the native library's own
// from_chars is built on, so the values are the same.
std::optional<double> parse_real(std::string_view s);

// "WHAT: 'TEXT'AFTER": a bad operand in the words reject() prints, for a
// core that hands its message back rather than printing it (the programs'
// cores, which the WebAssembly engine calls too).
std::string rejected_operand(const char* what, std::string_view text, const char* after = "");

// The one rule for a sign of every number a program reads: a leading '+'
// is allowed, as strtod and atoi allow it, and means nothing. The text
// without it: "+5" is read as "5"; "+" alone keeps it, and so does "+-5",
// which is then no number (nor is "++5", which loses one).
constexpr std::string_view without_plus(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  return s;
}

// The whole text as a T (double or a whole-number type); nullopt for an
// empty text, junk (digits followed by anything else included), or a value
// T cannot hold. A leading '+' is allowed (without_plus); the decimal
// point is always '.', whatever the locale.
template <typename T>
std::optional<T> parse_operand(std::string_view s) {
  s = without_plus(s);
  if constexpr (std::is_same_v<T, double>) {
    return parse_real(s);
  } else {
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
  }
}

// What a text of decimal digits is.
enum class Digits {
  ok,           // digits only, a value from 0 to the limit
  not_digits,   // empty, or a byte other than '0' to '9' after the '+' (a '-', a blank)
  beyond_limit  // digits only, but a value past the limit
};

// Reads a text of decimal digits, after an optional '+' (without_plus; no
// '-', no blank), into `value`; a value past `limit` is beyond_limit and
// leaves `value` at the limit. No value is too long to read: the digits
// past the limit are still checked.
Digits parse_digits(std::string_view text, std::uint64_t limit, std::uint64_t& value);

// The entry of `table` (entries with a `name`) called `name`, or null.
template <class Table>
auto find_named(const Table& table, std::string_view name) -> decltype(&*std::begin(table)) {
  for (const auto& entry : table)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace etudes::toolkit

#endif
