// to_base [--steps] NUMBER BASE: writes NUMBER (a signed 64-bit decimal) in
// BASE (2 to 36) through int_to_text; with --steps, also the number of digit
// steps the conversion took, counted by the Increment_counter hook. A
// negative NUMBER is an operand, never an option: to_base -255 16.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli.h"
#include "int_to_text.h"
#include "to_base_operands.h"

namespace {

long steps = 0;

const etudes::convert::Program program{
    "to_base", "[--steps] NUMBER BASE",
    "Writes NUMBER, a signed 64-bit decimal integer, in BASE (2 to 36) through\n"
    "long_int_to_string: digits 0-9, then A-Z, with a leading minus sign when\n"
    "negative.\n"
    "\n"
    "  --steps    also write the number of digit steps the conversion took\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"};

[[noreturn]] void output_failed(int error) { std::exit(etudes::convert::stdout_failed(program, error)); }

// Ends the program once a write to standard output has failed.
void check_output() {
  if (std::ferror(stdout)) output_failed(errno != 0 ? errno : EIO);
}

}  // namespace

extern "C" void Increment_counter(long*) { ++steps; }

int main(int argc, char** argv) {
  using etudes::convert::usage_error;
  bool show_steps = false;
  static const option options[] = {{"steps", no_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0}};
  const int first = etudes::convert::parse_options(program, argc, argv, options, "",
                                                   [&](int, const char*) { show_steps = true; });
  if (argc - first < 2) usage_error(program, "missing operand");
  if (argc - first > 2) usage_error(program, "extra operand '%s'", argv[first + 2]);
  const char* number_text = argv[first];
  const char* base_text = argv[first + 1];

  // A bad operand value is one line naming it, with the status of misuse.
  etudes::convert::ToBaseOperands operands;
  const std::string bad = etudes::convert::read_to_base_operands(number_text, base_text, operands);
  if (!bad.empty()) return 2 * etudes::convert::fail(program, "%s", bad.c_str());

  char* text = long_int_to_string(operands.number, operands.base);
  if (!text) return etudes::convert::fail(program, "%s", std::strerror(errno));
  std::printf("%s\n", text);
  std::free(text);
  check_output();
  if (show_steps) std::printf("%ld\n", steps);
  if (std::fflush(stdout) != 0) output_failed(errno);
  check_output();
  return 0;
}
