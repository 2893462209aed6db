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

// A digit step: takes the number and where its first digit goes, and
// returns the place after its last digit. The place goes through
// registers, not through memory, and the caller's count is updated once, at
// the end; no hook call can tell the difference, because every hook call
// comes before the first digit is written.
using step_fn = char* (*)(long, char*);

// Digit steps per machine call. A conversion in base 2 is 64 steps deep;
// running a few steps in one frame saves most of the register saving and
// restoring of a frame per step. Every step still has its own copy of the
// number and runs in the same order.
constexpr int steps_per_call = 4;

template <int Base>
char* step(long number, char* out);

template <int Base, int Inline>
char* inline_step(long number, char* out);

// The rest of a digit step once the hook has returned, with the value the
// step goes on with: the recursion on the quotient writes the more
// significant digits, then the step writes its own. The base is a
// compile-time constant, so the division becomes a multiplication.
template <int Base, int Inline>
[[gnu::always_inline]] inline char* finish_step(long number, char* out) {
  // Truncating division: the remainder has the sign of `number` and is
  // smaller than the base in size, so neither operation can overflow.
  const long quotient = number / Base;
  int magnitude;  // of the remainder
  if constexpr (Base == 2) {
    magnitude = static_cast<int>(number & 1);  // two's complement: odd is odd
  } else {
    const int remainder = static_cast<int>(number % Base);
    magnitude = remainder < 0 ? -remainder : remainder;
  }
  if (quotient != 0) [[likely]] {
    if constexpr (Inline > 1) {
      out = inline_step<Base, Inline - 1>(quotient, out);
    } else {
      out = step<Base>(quotient, out);
    }
  }
  *out = Base <= 10 ? static_cast<char>('0' + magnitude) : digits[magnitude];
  return out + 1;
}

// finish_step out of line, for a step whose hook changed the number.
template <int Base, int Inline>
[[gnu::noinline, gnu::cold]] char* finish_changed_step(long number, char* out) {
  return finish_step<Base, Inline>(number, out);
}

// One digit step, with `Inline` - 1 further steps inlined below it before
// the recursion makes a real call. The hook gets the address of this step's
// own copy of the number. When it leaves the value as it was, the step goes
// on from the copy kept in a register rather than from the one it reloads
// from memory: the next step's number then does not wait for a store and a
// load, which otherwise bound the speed of the whole conversion.
template <int Base, int Inline>
[[gnu::always_inline]] inline char* inline_step(long number, char* out) {
  const long given = number;
  Increment_counter(&number);
  if (number != given) [[unlikely]] {
    return finish_changed_step<Base, Inline>(number, out);
  }
  return finish_step<Base, Inline>(given, out);
}

template <int Base>
char* step(long number, char* out) {
  return inline_step<Base, steps_per_call>(number, out);
}

// The step for `Base`, or null for the bases 0 and 1, which have none.
template <std::size_t Base>
constexpr step_fn step_for() {
  if constexpr (Base >= 2) {
    return &step<static_cast<int>(Base)>;
  } else {
    return nullptr;
  }
}

template <std::size_t... Base>
constexpr std::array<step_fn, sizeof...(Base)> make_steps(std::index_sequence<Base...>) {
  return {step_for<Base>()...};
}

// steps[b] is the digit step for base b, 2 <= b <= 36.
constexpr auto steps = make_steps(std::make_index_sequence<37>{});

}  // namespace

extern "C" {

void rec_magnitude_long_int_to_string(long number, int base, char* intstring, int* stringlen) {
  *stringlen = static_cast<int>(steps[base](number, intstring + *stringlen) - intstring);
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
