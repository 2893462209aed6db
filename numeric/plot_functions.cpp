// plot_functions' own parts: the step-lookup force curve and function_plot,
// the plot script writer. The shared step and wave functions are in
// wave_functions.cpp.
#include "plot_functions.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include "numeric_detail.h"

namespace d = etudes::numeric::detail;

namespace {

struct file_closer {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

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
bool seven_digits(std::uint64_t m, int e, std::uint32_t &digits, int &k) {
  // floor(log10(2^(bit length - 1))): the decimal exponent is this or one
  // more, so the quotient has seven or eight digits.
  k = ((64 - __builtin_clzll(m) - 1 + e) * 78913) >> 18;
  const int p = 6 - k;
  if (p > 22 || p < -38) return false;
  u128 num = m;
  u128 den = 1;
  if (p >= 0) num *= powers_of_ten[static_cast<std::size_t>(p)];
  else den = powers_of_ten[static_cast<std::size_t>(-p)];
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

// Writes v at p exactly as printf's "%e" writes it in the C locale: sign,
// one digit, '.', six digits, 'e', the exponent's sign and at least two
// exponent digits; glibc's "inf" and "nan", with '-' for a set sign bit.
// Normal doubles of ordinary magnitude are converted by seven_digits, which
// is several times faster than the general std::to_chars conversion that
// handles the rest.
char *format_e(char *p, char *end, double v) {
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
  if (biased == 0 ||
      !seven_digits(fraction | (std::uint64_t{1} << 52), biased - 1075, digits, k))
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

// Collects the script in a block and hands it to the stream in large runs,
// holding the stream's lock for the whole script. Numbers are formatted as
// "%e" would format them in the C locale, whatever the process locale is.
class script_writer {
 public:
  explicit script_writer(std::FILE *f) : file_(f) { flockfile(file_); }
  ~script_writer() {
    flush();
    funlockfile(file_);
  }
  script_writer(const script_writer &) = delete;
  script_writer &operator=(const script_writer &) = delete;

  void text(std::string_view s) {
    if (capacity - used_ < s.size()) flush();
    std::memcpy(buffer_ + used_, s.data(), s.size());
    used_ += s.size();
  }

  // Writes v as "%e" does, then the short text tail.
  void number(double v, std::string_view tail) {
    if (capacity - used_ < max_number + tail.size()) flush();
    char *p = format_e(buffer_ + used_, buffer_ + capacity, v);
    p = std::copy(tail.begin(), tail.end(), p);
    used_ = static_cast<std::size_t>(p - buffer_);
  }

 private:
  // "-d.dddddde-ddd" is 14 bytes; leave room to spare.
  static constexpr std::size_t max_number = 32;
  static constexpr std::size_t capacity = 1 << 16;

  void flush() {
    if (used_ > 0) fwrite_unlocked(buffer_, 1, used_, file_);
    used_ = 0;
  }

  std::FILE *file_;
  std::size_t used_ = 0;
  char buffer_[capacity];
};

}  // namespace

extern "C" {

double unknown_function_6(double x) {
  int i = 0;
  while (i < d::n_data && !(d::time[i] > x)) ++i;
  if (i == 0) return d::force[0];
  return d::force[i - 1];
}

void function_plot(double (*func)(double), double lower_limit, double upper_limit,
                   int n_steps, const char *filename) {
  if (n_steps <= 0) return;
  const file_ptr file(std::fopen(filename, "w"));
  if (!file) return;
  const double steps = (upper_limit - lower_limit) / static_cast<double>(n_steps);

  script_writer out(file.get());
  out.text("x = [");
  double llimit = lower_limit;
  for (int k = 0; k < n_steps - 1; ++k) {
    out.number(llimit, ", ");
    llimit += steps;
  }
  out.number(llimit, "];\n");

  out.text("y = [");
  llimit = lower_limit;
  for (int k = 0; k < n_steps - 1; ++k) {
    out.number(func(llimit), ", ");
    llimit += steps;
  }
  out.number(func(llimit), "];\n");
  out.text("figure\nplot(x,y)\n");
}

}  // extern "C"
