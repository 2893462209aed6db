// Runs a program with its standard output on a terminal: a new
// pseudo-terminal, as an interactive shell would give it.
#ifndef ETUDES_TESTS_TERMINAL_H
#define ETUDES_TESTS_TERMINAL_H

#include <string>
#include <vector>

namespace etudes::test {

struct TerminalRun {
  std::string err;    // what the program wrote to stderr
  std::string shown;  // what it wrote to the terminal, up to the first read
  int status = -1;    // its exit status, -1 when it had to be killed
};

// Runs `program` with standard output on a new pseudo-terminal and stderr
// on a pipe. Whatever it warns is on stderr before its first line reaches
// the terminal, so the run ends (the program killed) as soon as a line is
// on stderr or output is on the terminal, or when the program exits.
TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& args);

}  // namespace etudes::test

#endif
