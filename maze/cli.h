// Command-line conventions shared by the programs of this subsystem:
// --help and --version, GNU-style long options through getopt_long, `--`
// ending the options, and the messages and exit statuses of misuse.
// Internal: compiled into the subsystem's programs only, never into a module
// library. ETUDES_VERSION comes from CMake (etudes_program defines it).
#ifndef ETUDES_MAZE_CLI_H
#define ETUDES_MAZE_CLI_H

#include <getopt.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace etudes::maze {

// What --help prints and what misuse messages name.
struct Program {
  const char* name;         // "maze_solve"
  const char* usage;        // "[--length] [IN [OUT]]" (after the name)
  const char* description;  // a short paragraph, then the options, one per line,
                            // each line ending in '\n'; printed as it stands
};

// Misuse: "NAME: MESSAGE" (printf-style), the usage line and a hint on
// stderr; exit status 2.
[[noreturn]] inline void usage_error(const Program& p, const char* format, ...) {
  std::fprintf(stderr, "%s: ", p.name);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\nUsage: %s %s\nTry '%s --help' for more information.\n", p.name, p.usage, p.name);
  std::exit(2);
}

// Runtime failure: "NAME: MESSAGE" on stderr; the caller returns 1.
inline int fail(const Program& p, const char* format, ...) {
  std::fprintf(stderr, "%s: ", p.name);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return 1;
}

// The one wording of a failed write to standard output, in every program.
inline int stdout_failed(const Program& p, int error) {
  return fail(p, "cannot write to standard output: %s", std::strerror(error));
}

// Writes --help or --version to stdout and exits 0 (1 if stdout fails).
[[noreturn]] inline void print_and_exit(const Program& p, bool help) {
  if (help)
    std::printf("Usage: %s %s\n%s", p.name, p.usage, p.description);
  else
    std::printf("%s (etudes) %s\n", p.name, ETUDES_VERSION);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) std::exit(stdout_failed(p, errno));
  std::exit(0);
}

// Parses the options with getopt_long. `options` lists the program's own
// long options, ending with {nullptr, 0, nullptr, 0}; `shortopts` its short
// ones (may be ""). --help and --version are handled here (give them no
// entry). `on_option(int code, const char* argument)` is called for every
// other option found. Parsing stops at `--`, at the first operand (options
// must come before operands, so an operand such as a negative number is
// never taken for an option), and at an argument that looks like a negative
// number. Unknown options and missing arguments are misuse (usage_error).
// Returns the index of the first operand.
template <class OnOption>
int parse_options(const Program& p, int argc, char** argv, const option* options, const char* shortopts,
                  OnOption on_option) {
  enum { help_code = 0x100, version_code };
  // The program's options plus --help and --version.
  option all[32];
  int n = 0;
  for (; options[n].name != nullptr && n < 29; ++n) all[n] = options[n];
  all[n++] = {"help", no_argument, nullptr, help_code};
  all[n++] = {"version", no_argument, nullptr, version_code};
  all[n] = {nullptr, 0, nullptr, 0};
  // '+': stop at the first operand; ':': report a missing argument as ':'.
  char optstring[64];
  std::snprintf(optstring, sizeof optstring, "+:%s", shortopts);
  opterr = 0;
  optind = 1;
  while (optind < argc) {
    const char* next = argv[optind];
    if (next[0] == '-' && ((next[1] >= '0' && next[1] <= '9') || next[1] == '.')) break;  // -5, -.5
    const int c = getopt_long(argc, argv, optstring, all, nullptr);
    if (c == -1) break;
    if (c == help_code || c == version_code) print_and_exit(p, c == help_code);
    if (c == '?') {
      const char* given = argv[optind - 1];
      if (given[0] == '-' && given[1] == '-') {
        // A known long option given an argument it does not take (--csv=1)
        // comes back with its code in optopt; an unknown one with 0.
        const char* equals = std::strchr(given, '=');
        if (optopt != 0 && equals != nullptr)
          usage_error(p, "option '%.*s' doesn't allow an argument", static_cast<int>(equals - given), given);
        usage_error(p, "unrecognized option '%s'", given);
      }
      usage_error(p, "invalid option -- '%c'", optopt);
    }
    if (c == ':') usage_error(p, "option '%s' requires an argument", argv[optind - 1]);
    on_option(c, optarg);
  }
  return optind;
}

}  // namespace etudes::maze

#endif
