// Helpers for testing programs as processes: run a program with arguments,
// capture its stdout, stderr and exit status, compare them with golden files;
// and a temporary folder that removes itself.
#ifndef ETUDES_TESTS_PROCESS_H
#define ETUDES_TESTS_PROCESS_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace etudes::test {

struct RunResult {
  std::string out;  // stdout bytes
  std::string err;  // stderr bytes
  int status = -1;  // exit status, or 128 + signal number when killed by a signal
};

struct RunOptions {
  std::string input;                                     // bytes fed to stdin (closed after)
  std::vector<std::pair<std::string, std::string>> env;  // added to (or replacing in) the environment
  std::string cwd;                                       // working folder; empty: inherit
  int timeout_seconds = 120;                             // killed with SIGKILL after this
  bool unprivileged = false;  // if the test runs as root, run the program as the user nobody
};

// Runs `program` with `args` (argv[0] is the program path). When the
// environment variable ETUDES_RUN_WRAPPER is set (for example to
// "valgrind --error-exitcode=99 --leak-check=full -q"), its words are put in
// front of the command, so the same tests check the programs under a tool.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

// Compares a run with TEST_SOURCE_DIR/golden/<name>.out (stdout bytes),
// <name>.err (stderr bytes; a missing file means empty) and <name>.status
// (the decimal exit status; a missing file means 0). With
// ETUDES_UPDATE_GOLDEN=1 in the environment it writes the files instead;
// check every written file by hand against the documented behaviour.
::testing::AssertionResult matches_golden(const RunResult& result, const std::string& golden_dir,
                                          const std::string& name);

// A process that has not ended (zombies left out), from /proc.
struct ProcessState {
  int pid = 0;
  int ppid = 0;
  int pgrp = 0;
  std::string command;  // its name as the kernel keeps it (15 bytes at most)
};
std::vector<ProcessState> running_processes();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// The names in the folder `path` but for those that start with a dot, in
// the order the folder lists them; none when it cannot be read.
std::vector<std::string> names_in(const std::string& path);

// A fresh folder under $TMPDIR (or /tmp), removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Checks of file permissions mean nothing to root, which may read and write
// anything. as_nobody prepares `dir` so that the user nobody can enter it and
// run a copy of `program` placed in it (the build folder may be closed to
// other users), and returns the program and options to run with: when the
// test runs as root, the program then runs as nobody. Put every file the
// program must reach into `dir`.
struct Unprivileged {
  std::string program;
  RunOptions options;
};
Unprivileged as_nobody(const TempDir& dir, const std::string& program);

}  // namespace etudes::test

#endif
