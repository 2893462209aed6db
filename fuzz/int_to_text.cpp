// Fuzz target for int_to_text: any number and base, checked against
// std::to_chars; with a further byte, the hook changes the value at that
// step and the text is checked against a plain recursion written here. The
// change shrinks the value, or with an odd byte 13 enlarges it to the most
// negative value, which can take the text past 64 digits: the conversion
// must then stop at the 64th step with ERANGE.
//   bytes 0-7: the number, 8-11: the base, 12: the step to change (optional),
//   13: shrink (even) or enlarge (odd) (optional)
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "int_to_text.h"

namespace {

using fuzz::check;

long calls = 0;
long change_at = -1;
bool enlarge = false;

void change(long* number, long call) {
  if (call == change_at) *number = enlarge ? LONG_MIN : *number / 3 - 1;
}

void model_step(long number, int base, std::string& out, long& steps) {
  change(&number, steps++);
  const long quotient = number / base;
  const long remainder = number % base;
  if (quotient != 0) model_step(quotient, base, out, steps);
  out += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[remainder < 0 ? -remainder : remainder];
}

}  // namespace

extern "C" void Increment_counter(long* number) { change(number, calls++); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  long number;
  int base;
  std::memcpy(&number, data, sizeof number);
  std::memcpy(&base, data + 8, sizeof base);
  change_at = size > 12 ? data[12] % 70 : -1;
  enlarge = size > 13 && data[13] % 2 == 1;
  calls = 0;
  errno = 0;
  char* text = long_int_to_string(number, base);

  if (base < 2 || base > 36) {
    check(!text && errno == EINVAL && calls == 0);
    return 0;
  }
  std::string want;
  long steps = 0;
  if (change_at < 0) {
    char buffer[80];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number, base);
    check(ec == std::errc{});
    for (char* c = buffer; c != end; ++c)
      *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    want.assign(buffer, end);
    steps = static_cast<long>(want.size()) - (number < 0);
  } else {
    const long saved = calls;
    calls = 0;
    if (number < 0) want = "-";
    model_step(number < 0 ? static_cast<long>(0UL - static_cast<unsigned long>(number)) : number, base, want,
               steps);
    calls = saved;
  }
  if (steps > 64) {
    check(!text && errno == ERANGE && calls == 64);
    return 0;
  }
  check(text && errno == 0);
  check(want == text && steps == calls);
  std::free(text);
  return 0;
}
