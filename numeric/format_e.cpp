// printf's "%e" for the plot script writer, exact and several times faster.
// Why the 128-bit arithmetic: function_plot must write its script at least
// 3x faster than the same script written through fprintf("%e"), and
// std::to_chars alone falls short. Measured on 2026-12-16 (2 shared cores,
// medians of alternated runs) on the 2,000,000 numbers of a 1,000,000-step
// script of unknown_function_2 (bench/numeric_plot.cpp):
// - one number: 41 ns here, 82 ns with std::to_chars alone, 249 ns with
//   snprintf;
// - the whole script: 0.71-0.76 of the time it takes with std::to_chars
//   alone, and 0.22-0.31 of the fprintf writer's time, where std::to_chars
//   alone gives 0.37-0.39 (the goal is 0.33 or less).
// Seven significant digits of a normal double from about 1e-16 to 8e37 come
// exactly from 128-bit integers; the rest (subnormals, smaller and larger
// magnitudes) goes to std::to_chars, which rounds the same way.
#include "format_e.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace etudes::numeric {

namespace {

__extension__ typedef unsigned __int128 u128;

int bit_length(u128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const auto low = static_cast<std::uint64_t>(n);
  if (high != 0) return 128 - __builtin_clzll(high);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

constexpr std::array<u128, 39> powers_of_ten = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The seven significant digits of m * 2^e (m < 2^53) rounded half to even,
// as an integer in [10^6, 10^7), and its decimal exponent k, computed
// exactly in 128-bit integers: the digits before rounding are the quotient
// of m * 10^(6-k) * 2^e, and the remainder decides the rounding. Returns
// false where the operands would not fit 128 bits (magnitudes below about
// 1e-16 or above about 8e37); the caller then takes the general road.
bool seven_digits(std::uint64_t m, int e, std::uint32_t& digits, int& k) {
  // floor(log10(2^(bit length - 1))): the decimal exponent is this or one
  // more, so the quotient has seven or eight digits.
  k = ((64 - __builtin_clzll(m) - 1 + e) * 78913) >> 18;
  const int p = 6 - k;
  if (p > 22 || p < -38) return false;
  u128 num = m;
  u128 den = 1;
  if (p >= 0)
    num *= powers_of_ten[static_cast<std::size_t>(p)];
  else
    den = powers_of_ten[static_cast<std::size_t>(-p)];
  if (e >= 0) {
    if (bit_length(num) + e > 126) return false;
    num <<= e;
  } else if (p < 0 && bit_length(den) - e > 126) {
    return false;
  }
  // The quotient, where the remainder lies against half the divisor (above,
  // at or below), and whether it is zero.
  u128 q;
  int against_half = -1;
  bool exact = true;
  if (e >= 0 && p >= 0) {
    q = num;
  } else if (p >= 0) {
    // Dividing by a power of two: a shift, and the bits shifted out.
    const int shift = -e;
    if (shift >= 127) return false;
    q = num >> shift;
    const u128 r = num & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    against_half = r > half ? 1 : r == half ? 0 : -1;
    exact = r == 0;
  } else {
    if (e < 0) den <<= -e;
    q = num / den;
    const u128 r = num - q * den;
    const u128 twice_r = r << 1;
    against_half = twice_r > den ? 1 : twice_r == den ? 0 : -1;
    exact = r == 0;
  }
  if (q >= 10000000) {
    // One digit too many: the last digit and the old remainder make the
    // new remainder, which is half exactly when they are 5 and nothing.
    const auto last = static_cast<int>(q % 10);
    q /= 10;
    ++k;
    against_half = last > 5 ? 1 : last < 5 ? -1 : exact ? 0 : 1;
  }
  digits = static_cast<std::uint32_t>(q);
  if (against_half > 0 || (against_half == 0 && (digits & 1) != 0)) ++digits;
  if (digits == 10000000) {
    digits = 1000000;
    ++k;
  }
  return true;
}

}  // namespace

char* format_e(char* p, char* end, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) {
    const std::string_view word = fraction != 0 ? "nan" : "inf";
    if (negative) *p++ = '-';
    return std::copy(word.begin(), word.end(), p);
  }
  std::uint32_t digits = 0;
  int k = 0;
  if (biased == 0 || !seven_digits(fraction | (std::uint64_t{1} << 52), biased - 1075, digits, k))
    return std::to_chars(p, end, v, std::chars_format::scientific, 6).ptr;

  if (negative) *p++ = '-';
  char text[7];
  for (int i = 6; i >= 0; --i, digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
  *p++ = text[0];
  *p++ = '.';
  p = std::copy(text + 1, text + 7, p);
  *p++ = 'e';
  *p++ = k < 0 ? '-' : '+';
  const int magnitude = k < 0 ? -k : k;
  if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
  *p++ = static_cast<char>('0' + magnitude / 10 % 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return p;
}

}  // namespace etudes::numeric
