// Command-line options, GNU-style: long options through getopt_long,
// --help and --version for every program, `--` ending the options, and the
// messages and exit status of misuse.
#ifndef ETUDES_TOOLKIT_OPTIONS_H
#define ETUDES_TOOLKIT_OPTIONS_H

#include <getopt.h>

#include <cstddef>

#include "program.h"

namespace etudes::toolkit {

// Where operands may stand.
enum class Operands {
  anywhere,      // options may follow operands, as GNU getopt permutes them
  after_options  // the first operand ends the options (its own fixed handling)
};

// The engine behind parse_options: `all` holds the program's long options,
// then --help and --version, then the terminating entry.
int parse_option_list(const Program& p, int argc, char** argv, const option* all, Operands operands,
                      void (*call)(void* context, int code, const char* argument), void* context);

// The codes parse_option_list gives --help and --version.
inline constexpr int help_code = 0x100;
inline constexpr int version_code = 0x101;

// Parses the options with getopt_long. `options` lists the program's own
// long options (none has a short form), ending with {nullptr, 0, nullptr,
// 0}. --help and --version are handled here (give them no entry), and
// on_option(int code, const char* argument) is called for every other
// option found. An argument that looks like a negative number (-5, -.5) is
// an operand, never an option, as `seq` and `printf` take it. A long
// option may be abbreviated to any prefix that no other option shares.
// Unknown options, ambiguous abbreviations (which name every option they
// could be, as getopt does), missing arguments and arguments to options
// that take none are misuse (usage_error). The operands are moved behind the options, in
// their order; returns the index of the first.
template <std::size_t N, class OnOption>
int parse_options(const Program& p, int argc, char** argv, const option (&options)[N], OnOption on_option,
                  Operands operands = Operands::anywhere) {
  static_assert(N >= 1, "the option list ends with {nullptr, 0, nullptr, 0}");
  option all[N + 2];
  for (std::size_t i = 0; i + 1 < N; ++i) all[i] = options[i];
  all[N - 1] = {"help", no_argument, nullptr, help_code};
  all[N] = {"version", no_argument, nullptr, version_code};
  all[N + 1] = {nullptr, 0, nullptr, 0};
  return parse_option_list(
      p, argc, argv, all, operands,
      [](void* context, int code, const char* argument) {
        (*static_cast<OnOption*>(context))(code, argument);
      },
      &on_option);
}

// For a program without options of its own.
inline int parse_options(const Program& p, int argc, char** argv, Operands operands = Operands::anywhere) {
  static const option none[] = {{nullptr, 0, nullptr, 0}};
  return parse_options(
      p, argc, argv, none, [](int, const char*) {}, operands);
}

}  // namespace etudes::toolkit

#endif
