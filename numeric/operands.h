// Reading the operands of the numeric programs (plot_function, integrate):
// numbers, function names, and the message for an operand that is neither.
// Internal: compiled into those programs only, never into a module library.
#ifndef ETUDES_NUMERIC_OPERANDS_H
#define ETUDES_NUMERIC_OPERANDS_H

#include <charconv>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "cli.h"

namespace etudes::numeric {

// The whole text as a T (double or a whole-number type); nullopt for an
// empty text, junk, or a value T cannot hold. A leading '+' is allowed, as
// in strtod, but not '+-'; the decimal point is always '.', whatever the
// locale.
template <typename T>
std::optional<T> parse_operand(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

// The entry of `table` (entries with a `name`) called `name`, or null.
template <class Table>
auto find_named(const Table& table, std::string_view name) -> decltype(&*std::begin(table)) {
  for (const auto& entry : table)
    if (entry.name == name) return &entry;
  return nullptr;
}

// A bad operand: "NAME: WHAT: 'ARG'AFTER" on stderr; returns exit status 2.
inline int reject(const Program& p, const char* what, const char* arg, const char* after = "") {
  std::fprintf(stderr, "%s: %s: '%s'%s\n", p.name, what, arg, after);
  return 2;
}

}  // namespace etudes::numeric

#endif
