// The option parser behind parse_options.
#include "options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace etudes::toolkit {

namespace {

// Whether the argument is an operand: not an option (a plain word, "-"
// alone), or a negative number: -5, -.5, -1e3, also -inf and -nan, which
// the programs that read real numbers take. (No program has a short
// option that such a text could be meant for.)
bool is_operand(const char* argument) {
  if (argument[0] != '-' || argument[1] == '\0') return true;
  if ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.') return true;
  if (argument[1] == '-') return false;
  char* end = nullptr;
  strtod(argument, &end);
  return end != argument && *end == '\0';
}

// Moves argv[from] to the end of argv[from, argc), the others closing up
// in their order.
void move_to_end(char** argv, int from, int argc) { std::rotate(argv + from, argv + from + 1, argv + argc); }

// Writes into `candidates` the long options that `given` ("--ver",
// "--ver=1") abbreviates, in the table's order, each as "'--NAME'", and
// returns how many there are. (An exact name never comes here: getopt
// takes it.) A buffer on the stack, not a string: usage_error exits, and
// a heap block alive then would count as a leak.
int ambiguous_candidates(const char* given, const option* all, char (&candidates)[512]) {
  const char* name = given + 2;
  const size_t length = strcspn(name, "=");
  size_t used = 0;
  int count = 0;
  candidates[0] = '\0';
  for (const option* o = all; o->name != nullptr; ++o) {
    if (strncmp(o->name, name, length) != 0) continue;
    const int n =
        snprintf(candidates + used, sizeof candidates - used, "%s'--%s'", count > 0 ? " " : "", o->name);
    if (n > 0) used = std::min(used + static_cast<size_t>(n), sizeof candidates - 1);
    ++count;
  }
  return count;
}

// Writes --help or --version to stdout and exits 0 (1 if stdout fails).
[[noreturn]] void print_help_or_version(const Program& p, bool help) {
  if (help)
    printf("Usage: %s %s\n%s", p.name, p.usage, p.description);
  else
    printf("%s (etudes) %s\n", p.name, ETUDES_VERSION);
  exit(check_stdout(p));
}

}  // namespace

int parse_option_list(const Program& p, int argc, char** argv, const option* all, Operands operands,
                      void (*call)(void* context, int code, const char* argument), void* context) {
  // '+': getopt itself stops at the first operand, which is then moved
  // behind the arguments still to read, so that operands keep their order
  // and an option's argument is never taken from past them. ':': a missing
  // argument comes back as ':'.
  opterr = 0;
  optind = 1;
  int end = argc;  // argv[end, argc): the operands met so far
  while (optind < end) {
    const char* next = argv[optind];
    if (is_operand(next)) {
      if (operands == Operands::after_options) return optind;
      move_to_end(argv, optind, argc);
      --end;
      continue;
    }
    if (strcmp(next, "--") == 0) {
      ++optind;
      break;
    }
    const int c = getopt_long(end, argv, "+:", all, nullptr);
    if (c == -1) break;
    if (c == help_code || c == version_code) print_help_or_version(p, c == help_code);
    if (c == '?') {
      const char* given = argv[optind - 1];
      if (given[0] == '-' && given[1] == '-') {
        // A known long option given an argument it does not take (--csv=1)
        // comes back with its code in optopt; an unknown one with 0.
        const char* equals = strchr(given, '=');
        if (optopt != 0 && equals != nullptr)
          usage_error(p, "option '%.*s' doesn't allow an argument", static_cast<int>(equals - given), given);
        // An abbreviation of several options names them, as getopt does.
        char candidates[512];
        if (ambiguous_candidates(given, all, candidates) >= 2)
          usage_error(p, "option '%s' is ambiguous; possibilities: %s", given, candidates);
        usage_error(p, "unrecognized option '%s'", given);
      }
      usage_error(p, "invalid option -- '%c'", optopt);
    }
    if (c == ':') usage_error(p, "option '%s' requires an argument", argv[optind - 1]);
    call(context, c, optarg);
  }
  // The operands after `--` come after those met before it.
  std::rotate(argv + optind, argv + end, argv + argc);
  return optind;
}

}  // namespace etudes::toolkit
