// to_base [--steps] NUMBER BASE: writes NUMBER (a signed 64-bit decimal) in
// BASE (2 to 36) through int_to_text; with --steps, also the number of digit
// steps the conversion took, counted by the Increment_counter hook.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "int_to_text.h"

namespace {

long steps = 0;

// Parses all of `text` as a decimal integer of type T. Returns the error:
// std::errc::invalid_argument for junk or an empty text,
// std::errc::result_out_of_range for a value that does not fit.
template <typename T>
std::errc parse(std::string_view text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc{} && end != text.data() + text.size()) return std::errc::invalid_argument;
  return ec;
}

[[noreturn]] void output_failed(int error) {
  std::fprintf(stderr, "to_base: cannot write to standard output: %s\n", std::strerror(error));
  std::exit(1);
}

// Ends the program once a write to standard output has failed.
void check_output() {
  if (std::ferror(stdout)) output_failed(errno != 0 ? errno : EIO);
}

int usage() {
  std::fputs("usage: to_base [--steps] NUMBER BASE\n", stderr);
  return 2;
}

}  // namespace

extern "C" void Increment_counter(long*) { ++steps; }

int main(int argc, char** argv) {
  bool show_steps = argc > 1 && std::strcmp(argv[1], "--steps") == 0;
  int first = show_steps ? 2 : 1;
  if (argc - first != 2) return usage();
  const char* number_text = argv[first];
  const char* base_text = argv[first + 1];

  long number = 0;
  const std::errc number_error = parse(number_text, number);
  if (number_error == std::errc::result_out_of_range) {
    std::fprintf(stderr, "to_base: number out of the signed 64-bit range: '%s'\n", number_text);
    return 2;
  }
  if (number_error != std::errc{}) {
    std::fprintf(stderr, "to_base: not a decimal number: '%s'\n", number_text);
    return 2;
  }
  int base = 0;
  if (parse(base_text, base) != std::errc{} || base < 2 || base > 36) {
    std::fprintf(stderr, "to_base: base must be a whole number from 2 to 36: '%s'\n", base_text);
    return 2;
  }

  char* text = long_int_to_string(number, base);
  if (!text) {
    std::fprintf(stderr, "to_base: %s\n", std::strerror(errno));
    return 1;
  }
  std::printf("%s\n", text);
  std::free(text);
  check_output();
  if (show_steps) std::printf("%ld\n", steps);
  if (std::fflush(stdout) != 0) output_failed(errno);
  check_output();
  return 0;
}
