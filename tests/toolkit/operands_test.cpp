// The toolkit's readers of operands, against the standard library's own:
// the real-number reader must take exactly what std::from_chars takes and
// give the same double, so that moving the programs onto it (for the
// WebAssembly build, which has no from_chars for double) changed nothing.
#include "operands.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

using etudes::toolkit::Digits;
using etudes::toolkit::parse_digits;
using etudes::toolkit::parse_real;

// The reference answer: a string counts as a number only if std::from_chars reports no error and
// stops exactly at its end. "1e309" fails by its error code; "1e+" is read as 1 with the end left
// at the 'e', so it fails by the end test.
std::optional<double> standard(const std::string& s) {
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Compares acceptance first, then the value. The ASSERT leaves only this function on a mismatch,
// so neither empty optional is dereferenced below and the caller's loop goes on to its next
// string.
void expect_same(const std::string& s) {
  const auto ours = parse_real(s);
  const auto theirs = standard(s);
  ASSERT_EQ(ours.has_value(), theirs.has_value()) << "'" << s << "'";
  if (!ours) return;
  // A NaN need only be matched by a NaN; its sign and payload bits are not compared.
  if (std::isnan(*theirs)) {
    EXPECT_TRUE(std::isnan(*ours)) << s;
  } else {
    // Compares bytes because == holds between 0 and -0, and would let a lost sign through.
    EXPECT_EQ(std::memcmp(&*ours, &*theirs, sizeof(double)), 0) << s << ": " << *ours << " vs " << *theirs;
  }
}

// The table holds no expected results; standard() decides each one. Several entries sit on either
// side of a rounding edge: 1.7976931348623157e308 is the largest double while ...159e308 rounds
// past it, and 3e-324 rounds up to the smallest subnormal while 2e-324 lies below half of it.
TEST(ParseReal, TakesWhatFromCharsTakes) {
  for (const char* s : {"0",
                        "-0",
                        "1",
                        "-1.5",
                        ".5",
                        "-.5",
                        "5.",
                        "1e3",
                        "1E-3",
                        "1e+3",
                        "1e308",
                        "1.7976931348623157e308",
                        "1.7976931348623159e308",
                        "1e309",
                        "-1e400",
                        "4.9e-324",
                        "2e-324",
                        "3e-324",
                        "1e-400",
                        "0e999",
                        "0.000e-999",
                        "inf",
                        "-inf",
                        "INFINITY",
                        "infin",
                        "nan",
                        "-nan",
                        "NaN(x_1)",
                        "nan(",
                        "nan()",
                        "",
                        "-",
                        "+1",
                        " 1",
                        "1 ",
                        "0x10",
                        "1e",
                        "1e+",
                        "e3",
                        ".",
                        "-.",
                        "1..2",
                        "12345678901234567890123456789",
                        "0.1000000000000000055511151231257827021181583404541015625"})
    expect_same(s);
}

TEST(ParseReal, GivesTheSameBitsAsFromCharsOnRandomNumbers) {
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  std::mt19937_64 random(20261217);
  for (int i = 0; i < 20000; ++i) {
    double x;
    // Raw bits rather than a uniform range reach every exponent, and subnormals, infinities and
    // NaNs too.
    const std::uint64_t bits = random();
    std::memcpy(&x, &bits, sizeof x);
    char text[64];
    // From 0 to 19, so some texts are heavily rounded and others have more than the 17 significant
    // digits that identify a double. The longest, such as a negative %.19e with a three-digit
    // exponent, takes 27 characters of the buffer.
    const int precision = static_cast<int>(random() % 20);
    std::snprintf(text, sizeof text, random() % 2 ? "%.*e" : "%.*g", precision, x);
    expect_same(text);
  }
}

// Past the limit the value is the limit itself, even for numbers no 64-bit integer holds. A stray
// character outranks the limit: 999999999999999999999x is not_digits, so the text must be checked
// to its end.
TEST(ParseDigits, StopsAtTheLimitWithoutOverflowing) {
  const struct {
    const char* text;
    std::uint64_t limit;
    Digits read;
    std::uint64_t value;
  } cases[] = {
      {"0", 10, Digits::ok, 0},
      {"10", 10, Digits::ok, 10},
      {"11", 10, Digits::beyond_limit, 10},
      {"2000", 2000, Digits::ok, 2000},
      {"2001", 2000, Digits::beyond_limit, 2000},
      {"18446744073709551615", UINT64_MAX, Digits::ok, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, Digits::beyond_limit, UINT64_MAX},
      {"99999999999999999999999999", 8, Digits::beyond_limit, 8},
      {"", 10, Digits::not_digits, 0},
      {"-1", 10, Digits::not_digits, 0},
      {"+1", 10, Digits::ok, 1},  // a leading '+', as every number may have
      {"+11", 10, Digits::beyond_limit, 10},
      {"+", 10, Digits::not_digits, 0},
      {"+-1", 10, Digits::not_digits, 0},
      {"++1", 10, Digits::not_digits, 0},
      {"-+1", 10, Digits::not_digits, 0},
      {"1x", 10, Digits::not_digits, 0},
      {"999999999999999999999x", 10, Digits::not_digits, 0},
  };
  for (const auto& c : cases) {
    std::uint64_t value = 0;
    EXPECT_EQ(parse_digits(c.text, c.limit, value), c.read) << c.text;
    // For not_digits the value is left unchecked, and the 0 in those rows is only a filler.
    if (c.read != Digits::not_digits) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
