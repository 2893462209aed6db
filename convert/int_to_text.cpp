// Integer to text by recursion: each step calls the hook, recurses on the
// quotient for the more significant digits, then writes its own digit.
#include "int_to_text.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

static_assert(sizeof(long) == 8 && LONG_MIN == -LONG_MAX - 1, "long must be 64-bit two's complement");

namespace {

constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A minus sign and the 64 binary digits of the most negative value.
constexpr int work_size = 65;

using step_fn = void (*)(long, char*, int*);

// One digit step in base `Base`. The base is a compile-time constant so that
// the division becomes a multiplication; the steps are the same in every base.
template <int Base>
void step(long number, char* intstring, int* stringlen) {
  Increment_counter(&number);
  // Truncating division: the remainder has the sign of `number` and is
  // smaller than the base in size, so neither operation can overflow.
  long quotient = number / Base;
  int remainder = static_cast<int>(number % Base);
  if (quotient != 0) step<Base>(quotient, intstring, stringlen);
  intstring[(*stringlen)++] = digits[remainder < 0 ? -remainder : remainder];
}

template <std::size_t... Base>
constexpr std::array<step_fn, sizeof...(Base)> make_steps(std::index_sequence<Base...>) {
  return {(Base >= 2 ? &step<static_cast<int>(Base)> : nullptr)...};
}

// steps[b] is the digit step for base b, 2 <= b <= 36.
constexpr auto steps = make_steps(std::make_index_sequence<37>{});

}  // namespace

extern "C" {

void rec_magnitude_long_int_to_string(long number, int base, char* intstring, int* stringlen) {
  steps[base](number, intstring, stringlen);
}

char* long_int_to_string(long number, int base) {
  char intstring[work_size];
  int stringlen = 0;
  if (base < 2 || base > 36) {
    errno = EINVAL;
    return nullptr;
  }
  if (number < 0) {
    intstring[stringlen++] = '-';
    // Two's-complement negation, done in unsigned arithmetic: the most
    // negative value has no positive counterpart and comes back unchanged,
    // and its digit steps take the magnitude of each negative remainder.
    number = static_cast<long>(0UL - static_cast<unsigned long>(number));
  }
  rec_magnitude_long_int_to_string(number, base, intstring, &stringlen);

  const int saved = errno;
  auto* ret_string = static_cast<char*>(std::malloc(static_cast<std::size_t>(stringlen) + 1));
  if (!ret_string) {
    errno = ENOMEM;
    return nullptr;
  }
  errno = saved;
  std::memcpy(ret_string, intstring, static_cast<std::size_t>(stringlen));
  ret_string[stringlen] = '\0';
  return ret_string;
}

}  // extern "C"
