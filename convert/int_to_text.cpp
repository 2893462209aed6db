// Integer to text by recursion: each step calls the hook, recurses on the
// quotient for the more significant digits, then writes its own digit.
//
// Why several digit steps share a machine frame. A conversion in base 2 is
// 64 steps deep, and with a call per step the frames cost more than the
// digits: the pushes and pops of saved registers, the return address and
// the argument moves of every call. So the steps run in frames of
// steps_per_frame: one real call, then steps inlined into it, each still
// with its own copy of the number, its own hook call and the same order.
// The base is a template argument, so that each division by it becomes a
// multiplication; a table picks the frame for the base at run time. Time
// per conversion of random 64-bit values, as a multiple of std::to_chars +
// malloc + copy (bench/convert_bench.cpp, g++ 12 -O2, the fastest of 21
// repetitions; the goal is 3x):
//
//                                                   base 10   base 2
//   plain recursion, the base a run-time value         3.3x     7.8x
//   base at compile time, one step per frame           2.3x     7.0x
//   base at compile time, 2 steps per frame            2.0x     4.6x
//   base at compile time, 4 steps per frame            1.8x     2.9x
//   base at compile time, 8 steps per frame            1.8x     2.8x
//   4 steps, 16 in base 2 (here)                       1.8x     2.5x
//
// The check that stops a hook from enlarging the number past 64 digits
// (one comparison per frame) cost base 2 a few per cent and left it at the
// edge of its goal with 4 steps per frame; base 2, the deepest recursion,
// alone takes 16 steps per frame, for 15 KB more code.
//
// The numbers are std::int64_t inside, which is `long` on the LP64 systems
// the native build targets, so the public functions below take and hand
// the hook the very same type. The WebAssembly build (wasm32, where long
// has 32 bits) leaves the public functions out and calls int64_to_text
// (int_to_text_core.h), whose steps call Increment_counter_int64.
#include "int_to_text_core.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifndef __EMSCRIPTEN__
#include "int_to_text.h"

static_assert(sizeof(long) == 8 && LONG_MIN == -LONG_MAX - 1, "long must be 64-bit two's complement");
#endif

namespace {

// The hook of the linking program, called at the start of every digit step.
[[gnu::always_inline]] inline void step_hook(std::int64_t* number) {
#ifdef __EMSCRIPTEN__
  Increment_counter_int64(number);
#else
  Increment_counter(number);
#endif
}

constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A minus sign and the 64 binary digits of the most negative value.
constexpr int work_size = 65;

// The most digits a conversion writes: those of the most negative value in
// base 2. A hook that keeps enlarging the number could ask for more; the
// step that would write a 65th digit stops the conversion instead.
constexpr int max_digits = 64;

// Digit steps per frame: four for most bases; eight for all of them would
// nearly triple the code of the 35 bases (75 KB to 209 KB) for little more
// (the table above). Base 2 takes 16.
template <int Base>
constexpr int steps_per_frame = Base == 2 ? 16 : 4;

// A frame of digit steps: takes the number, the place of its first step's
// digit and the lowest place a digit may take, and returns the place of the
// first (most significant) digit of the whole text, or null when the digits
// would pass the lowest place. Digits are placed from the end of the room
// backwards, so every step knows its place on the way down, and the text
// needs no reversal: the most significant digit still comes out first. A
// null result passes up through the outer steps unchanged; they still write
// only their own places, which lie within the room. (`lowest` is only
// compared, never written through; it is not a pointer to const because g++
// would then take the call for a read of a room not yet written.)
using Frame = char* (*)(std::int64_t number, char* place, char* lowest);

// A room of whole frames: the first step of every frame stands at least
// steps_per_frame - 1 places above the lowest one, so the steps inside a
// frame need no check, and the last one, before it calls the next frame,
// makes the only comparison with the lowest place.
static_assert(max_digits % steps_per_frame<2> == 0 && max_digits % steps_per_frame<3> == 0);

template <int Base>
char* frame(std::int64_t number, char* place, char* lowest);

template <int Base, int Left>
char* digit_step(std::int64_t number, char* place, char* lowest);

// The rest of a digit step once the hook has returned, with the value the
// step goes on with: the steps on the quotient write the more significant
// digits, then the step writes its own. `Left` counts this step and those
// still to run in the same frame.
template <int Base, int Left>
[[gnu::always_inline]] inline char* after_hook(std::int64_t number, char* place, char* lowest) {
  // Truncating division: the remainder has the sign of `number` and is
  // smaller than the base in size, so neither operation can overflow.
  const std::int64_t quotient = number / Base;
  int magnitude;  // of the remainder
  if constexpr (Base == 2) {
    magnitude = static_cast<int>(number & 1);  // two's complement: odd is odd
  } else {
    const int remainder = static_cast<int>(number % Base);
    magnitude = remainder < 0 ? -remainder : remainder;
  }
  char* first = place;
  if (quotient != 0) [[likely]] {
    if constexpr (Left > 1) {
      first = digit_step<Base, Left - 1>(quotient, place - 1, lowest);
    } else {
      // Only the last step of a frame can stand at the lowest place: a
      // digit more would pass the room.
      if (place == lowest) [[unlikely]]
        return nullptr;
      first = frame<Base>(quotient, place - 1, lowest);
    }
  }
  *place = Base <= 10 ? static_cast<char>('0' + magnitude) : digits[magnitude];
  return first;
}

// after_hook out of line, for a step whose hook changed the number.
template <int Base, int Left>
[[gnu::noinline, gnu::cold]] char* after_changed_hook(std::int64_t number, char* place, char* lowest) {
  return after_hook<Base, Left>(number, place, lowest);
}

// One digit step, inlined into its frame. The hook gets the address of this
// step's own copy of the number. When it leaves the value as it was, the
// step goes on from the copy kept in a register rather than from the one it
// reloads from memory: the next step's number then does not wait for a
// store and a load, which otherwise bound the speed of the whole conversion.
template <int Base, int Left>
[[gnu::always_inline]] inline char* digit_step(std::int64_t number, char* place, char* lowest) {
  const std::int64_t given = number;
  step_hook(&number);
  if (number != given) [[unlikely]] {
    return after_changed_hook<Base, Left>(number, place, lowest);
  }
  return after_hook<Base, Left>(given, place, lowest);
}

template <int Base>
char* frame(std::int64_t number, char* place, char* lowest) {
  return digit_step<Base, steps_per_frame<Base>>(number, place, lowest);
}

// The frame for `Base`, or null for the bases 0 and 1, which have none.
template <std::size_t Base>
constexpr Frame frame_for_base() {
  if constexpr (Base >= 2) {
    return &frame<static_cast<int>(Base)>;
  } else {
    return nullptr;
  }
}

template <std::size_t... Base>
constexpr std::array<Frame, sizeof...(Base)> make_frame_table(std::index_sequence<Base...>) {
  return {frame_for_base<Base>()...};
}

// frames[b] runs the digit steps in base b, 2 <= b <= 36.
constexpr auto frames = make_frame_table(std::make_index_sequence<37>{});

// Writes the digits of the magnitude of `number` in `base` (2 to 36) so
// that the last one is at end[-1], and returns the place of the first; null
// when there would be more than max_digits of them. Only the places from
// end - max_digits on are written. The first step stands at the top of the
// room, as the check in after_hook requires.
char* write_magnitude(std::int64_t number, int base, char* end) {
  return frames[base](number, end - 1, end - max_digits);
}

}  // namespace

char* etudes::convert::int64_to_text(std::int64_t number, int base) {
  if (base < 2 || base > 36) {
    errno = EINVAL;
    return nullptr;
  }
  // The digits go to the end of the work buffer, the sign (if any) just
  // before them.
  char intstring[work_size];
  char* const end = intstring + work_size;
  const bool negative = number < 0;
  if (negative) {
    // Two's-complement negation, done in unsigned arithmetic: the most
    // negative value has no positive counterpart and comes back unchanged,
    // and its digit steps take the magnitude of each negative remainder.
    number = static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(number));
  }
  char* first = write_magnitude(number, base, end);
  if (!first) {
    errno = ERANGE;
    return nullptr;
  }
  if (negative) *--first = '-';
  const auto stringlen = static_cast<std::size_t>(end - first);

  const int saved = errno;
  auto* ret_string = static_cast<char*>(std::malloc(stringlen + 1));
  if (!ret_string) {
    errno = ENOMEM;
    return nullptr;
  }
  errno = saved;
  std::memcpy(ret_string, first, stringlen);
  ret_string[stringlen] = '\0';
  return ret_string;
}

#ifndef __EMSCRIPTEN__
extern "C" {

void rec_magnitude_long_int_to_string(long number, int base, char* intstring, int* stringlen) {
  if (base < 2 || base > 36) {
    errno = EINVAL;
    return;
  }
  char room[max_digits];
  const char* first = write_magnitude(number, base, room + max_digits);
  if (!first) {
    errno = ERANGE;
    return;
  }
  const auto count = static_cast<int>(room + max_digits - first);
  std::memcpy(intstring + *stringlen, first, static_cast<std::size_t>(count));
  *stringlen += count;
}

char* long_int_to_string(long number, int base) { return etudes::convert::int64_to_text(number, base); }

}  // extern "C"
#endif
