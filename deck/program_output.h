// Standard output of the demonstration programs (internal; not installed):
// the first write that fails ends the program with one line on stderr, so
// that an enumeration never goes on printing into a full disk or a closed
// pipe.
#ifndef ETUDES_DECK_PROGRAM_OUTPUT_H
#define ETUDES_DECK_PROGRAM_OUTPUT_H

namespace etudes::deck {

// The name that the program gives itself in messages; each program that
// is built with utility.cpp defines it.
extern const char* const program_name;

// Writes "PROGRAM: cannot write to standard output: REASON" to standard
// error and ends the program with status 1.
[[noreturn]] void output_failed(int error);

// Ends the program as output_failed does once a write to standard output
// has failed; returns otherwise.
void check_output();

// Flushes standard output and checks it: the end of a program's output.
void finish_output();

}  // namespace etudes::deck

#endif
