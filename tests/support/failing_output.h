// Runs a program with its standard output on a sink where every write
// fails: a full device, a pipe that nobody reads (with SIGPIPE ignored, so
// the write fails with EPIPE instead of killing the program) and a closed
// descriptor.
#ifndef ETUDES_TESTS_FAILING_OUTPUT_H
#define ETUDES_TESTS_FAILING_OUTPUT_H

#include <string>
#include <vector>

#include "process.h"

namespace etudes::test {

struct FailingSink {
  const char* kind;    // what the shell below sets up
  const char* reason;  // strerror of the failed write
};

inline const FailingSink failing_sinks[] = {
    {"full", "No space left on device"},
    {"pipe", "Broken pipe"},
    {"closed", "Bad file descriptor"},
};

// The pipe's only reader is the shell's own descriptor 3, closed before the
// program starts: its first write finds no reader, whatever the timing.
inline RunResult run_into(const FailingSink& sink, const std::string& program,
                          const std::vector<std::string>& args, int timeout_seconds = 60) {
  const TempDir dir;
  std::vector<std::string> words = {"-c",
                                    "trap '' PIPE\n"
                                    "kind=$1 fifo=$2; shift 2\n"
                                    "case $kind in\n"
                                    "  full) exec \"$@\" >/dev/full ;;\n"
                                    "  closed) exec \"$@\" >&- ;;\n"
                                    "  pipe) mkfifo \"$fifo\" && exec 3<>\"$fifo\" 4>\"$fifo\" 3<&- &&\n"
                                    "        exec \"$@\" >&4 4>&- ;;\n"
                                    "esac\n"
                                    "exit 125\n",
                                    "sh",
                                    sink.kind,
                                    dir.file("fifo"),
                                    program};
  words.insert(words.end(), args.begin(), args.end());
  RunOptions options;
  options.timeout_seconds = timeout_seconds;
  return run("/bin/sh", words, options);
}

}  // namespace etudes::test

#endif
