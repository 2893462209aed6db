// What every program of the suite is and does alike: its name and help
// text, the messages it writes on standard error, the check of standard
// output at the end, and the wrapper around main that gives every program
// the same guarantees.
//
// The habits, gnulib's: misuse is "NAME: what: why", the usage line and a
// hint on stderr with exit status 2; a runtime failure is one line "NAME:
// what 'PATH': reason" with status 1; a failed write to standard output is
// "NAME: cannot write to standard output: REASON" with status 1, reported
// once, however it is found; a failed allocation anywhere is "NAME: out of
// memory" with status 1.
#ifndef ETUDES_TOOLKIT_PROGRAM_H
#define ETUDES_TOOLKIT_PROGRAM_H

#include <string>

namespace etudes::toolkit {

// What --help prints and what messages name.
struct Program {
  const char* name;         // "maze_solve"
  const char* usage;        // "[--length] [IN [OUT]]" (after the name)
  const char* description;  // a short paragraph, then the options, one per
                            // line, each ending in '\n'; printed as it stands
};

// Runs body(argc, argv) as the program `program` and returns its exit
// status, with these guarantees around it:
// - descriptors 0, 1 and 2 are open (on /dev/null where they were not), and
//   those the program was given are noted (descriptors.h);
// - SIGXFSZ is ignored, and every signal that would end the program first
//   removes its pending temporary files, scratch folders and helper
//   processes (cleanup.h); so does exit();
// - std::bad_alloc (and std::length_error, a size no allocation can meet)
//   from anywhere in body becomes "NAME: out of memory", status 1, after
//   the stack has been unwound, so that every output not yet complete is
//   removed by its destructor; any other exception is one line with its
//   text, status 1;
// - standard output is flushed and checked at the end: a write that failed
//   and was not reported yet becomes "NAME: cannot write to standard
//   output: REASON" and status 1 (status 0 turns into 1; a failure status
//   stays as it was).
int run_program(const Program& program, int argc, char** argv, int (*body)(int argc, char** argv));

// "NAME: MESSAGE" (printf-style) and a newline on stderr.
[[gnu::format(printf, 2, 3)]] void report(const Program& p, const char* format, ...);

// report(), then returns 1, the status of a runtime failure.
[[gnu::format(printf, 2, 3)]] int fail(const Program& p, const char* format, ...);

// "NAME: WHAT 'PATH': REASON" (strerror(error)); returns 1.
int fail_file(const Program& p, const char* what, const char* path, int error);

// Misuse: "NAME: MESSAGE", the usage line and a hint on stderr; exit 2.
[[noreturn, gnu::format(printf, 2, 3)]] void usage_error(const Program& p, const char* format, ...);

// A bad operand value: "NAME: WHAT: 'ARG'AFTER" on stderr; returns 2.
int reject(const Program& p, const char* what, const char* arg, const char* after = "");

// "NAME: cannot write to standard output: REASON", once per run whoever
// finds the failure; returns 1.
int stdout_failed(const Program& p, int error);

// Flushes standard output; 0 when every write to it succeeded, else
// stdout_failed's 1.
int check_stdout(const Program& p);

// For code that cannot return a status (a hook called for every line): if
// a write to standard output has failed, reports it and exits 1.
void exit_if_stdout_failed();

// How messages name a file: "'PATH'", or "standard input" for "-".
std::string quoted(const char* path);

}  // namespace etudes::toolkit

#endif
