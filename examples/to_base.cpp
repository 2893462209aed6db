// to_base [--steps] NUMBER BASE: writes NUMBER (a signed 64-bit decimal) in
// BASE (2 to 36) through int_to_text; with --steps, also the number of digit
// steps the conversion took, counted by the Increment_counter hook. A
// negative NUMBER is an operand, never an option: to_base -255 16.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "int_to_text.h"
#include "options.h"
#include "program.h"
#include "to_base_operands.h"

namespace {

long steps = 0;

namespace toolkit = etudes::toolkit;

const toolkit::Program program{"to_base", "[--steps] NUMBER BASE",
                               "Writes NUMBER, a signed 64-bit decimal integer, in BASE (2 to 36) through\n"
                               "long_int_to_string: digits 0-9, then A-Z, with a leading minus sign when\n"
                               "negative.\n"
                               "\n"
                               "  --steps    also write the number of digit steps the conversion took\n"
                               "  --help     show this help and exit\n"
                               "  --version  show the version and exit\n"};

}  // namespace

extern "C" void Increment_counter(long*) { ++steps; }

namespace {

int run(int argc, char** argv) {
  using toolkit::usage_error;
  bool show_steps = false;
  static const option options[] = {{"steps", no_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0}};
  const int first =
      toolkit::parse_options(program, argc, argv, options, [&](int, const char*) { show_steps = true; });
  if (argc - first < 2) usage_error(program, "missing operand");
  if (argc - first > 2) usage_error(program, "extra operand '%s'", argv[first + 2]);
  const char* number_text = argv[first];
  const char* base_text = argv[first + 1];

  // A bad operand value is one line naming it, with the status of misuse.
  etudes::convert::ToBaseOperands operands;
  const std::string bad = etudes::convert::read_to_base_operands(number_text, base_text, operands);
  if (!bad.empty()) return 2 * toolkit::fail(program, "%s", bad.c_str());

  char* text = long_int_to_string(operands.number, operands.base);
  if (!text)
    return errno == ENOMEM ? toolkit::fail(program, "out of memory")
                           : toolkit::fail(program, "%s", std::strerror(errno));
  std::printf("%s\n", text);
  std::free(text);
  if (std::ferror(stdout)) return 1;
  if (show_steps) std::printf("%ld\n", steps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
