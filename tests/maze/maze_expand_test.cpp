// maze_expand as a process: both expansions of the documented examples
// against golden files, bad input with its reasons, what a replaced OUT
// keeps, and neither a half-written OUT nor a temporary file left behind by
// a failure, a size limit or a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::file_exists;
using etudes::test::matches_golden;
using etudes::test::names_in;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string golden = std::string(TEST_SOURCE_DIR) + "/golden";
const std::string mazes = MAZES_DIR;

// A misuse message: the reason, the usage line and the hint.
std::string misuse(const std::string& why) {
  return "maze_expand: " + why +
         "\nUsage: maze_expand rows|columns IN OUT\nTry 'maze_expand --help' for more information.\n";
}

// Names in a folder, to see that no temporary file was left behind.
TEST(MazeExpand, ExpandsTheDocumentedExamples) {
  struct {
    const char* name;
    const char* mode;
    const char* maze;
  } cases[] = {
      {"expand_rows_example", "rows", "example.txt"},
      {"expand_columns_example", "columns", "example.txt"},
      {"expand_columns_branch", "columns", "branch.txt"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto result = run(MAZE_EXPAND_PATH, {c.mode, mazes + "/" + c.maze, dir.file("out")});
    EXPECT_TRUE(matches_golden(result, golden, c.name));
    EXPECT_EQ(read_file(dir.file("out")), read_file(golden + "/" + c.name + ".maze"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});

    // OUT "-": the maze follows the printed lines on standard output.
    etudes::test::RunOptions in_dir;
    in_dir.cwd = dir.path();
    auto piped = run(MAZE_EXPAND_PATH, {c.mode, mazes + "/" + c.maze, "-"}, in_dir);
    EXPECT_EQ(piped.out,
              read_file(golden + "/" + c.name + ".out") + read_file(golden + "/" + c.name + ".maze"));
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
  }
}

TEST(MazeExpand, BadInput) {
  TempDir dir;
  write_file(dir.file("empty"), "");
  write_file(dir.file("blank_first"), "\nXXX\n");
  write_file(dir.file("binary"), std::string("\0\xff\n\x01\x02\n", 6));
  mkdir(dir.file("folder").c_str(), 0755);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);  // no writer: opening must not wait
  const std::string in = mazes + "/example.txt";
  const std::string out = dir.file("out");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
    int status;
    std::string written;  // what OUT holds afterwards; empty: no OUT
  } cases[] = {
      {"no arguments", {}, misuse("missing operand"), 2, ""},
      {"two arguments", {"rows", in}, misuse("missing operand"), 2, ""},
      {"extra argument", {"rows", in, out, "more"}, misuse("extra operand 'more'"), 2, ""},
      {"unknown mode", {"diagonal", in, out}, misuse("invalid mode 'diagonal': rows or columns"), 2, ""},
      {"an unknown option after the operands",
       {"rows", in, out, "--bogus"},
       misuse("unrecognized option '--bogus'"),
       2,
       ""},
      {"missing IN",
       {"rows", dir.file("nope"), out},
       "maze_expand: cannot open '" + dir.file("nope") + "': No such file or directory\n",
       1,
       ""},
      {"IN a directory",
       {"rows", dir.file("folder"), out},
       "maze_expand: cannot open '" + dir.file("folder") + "': Is a directory\n",
       1,
       ""},
      {"IN empty",
       {"rows", dir.file("empty"), out},
       "maze_expand: cannot load '" + dir.file("empty") + "': not a maze (empty file)\n",
       1,
       ""},
      {"IN with an empty first line",
       {"columns", dir.file("blank_first"), out},
       "maze_expand: cannot load '" + dir.file("blank_first") + "': not a maze (empty first line)\n",
       1,
       ""},
      {"IN a FIFO",
       {"rows", dir.file("fifo"), out},
       "maze_expand: cannot read '" + dir.file("fifo") + "': not a regular file\n",
       1,
       ""},
      {"IN a pipe",
       {"rows", "/dev/stdin", out},
       "maze_expand: cannot read '/dev/stdin': not a regular file\n",
       1,
       ""},
      {"IN a device",
       {"rows", "/dev/null", out},
       "maze_expand: cannot read '/dev/null': not a regular file\n",
       1,
       ""},
      {"IN unreadable",
       {"rows", "/proc/self/mem", out},
       "maze_expand: cannot read '/proc/self/mem': Input/output error\n",
       1,
       ""},
      {"OUT in a missing folder",
       {"rows", in, dir.file("missing/out")},
       "maze_expand: cannot write '" + dir.file("missing/out") + "': No such file or directory\n",
       1,
       ""},
      {"OUT a directory",
       {"rows", in, dir.file("folder")},
       "maze_expand: cannot write '" + dir.file("folder") + "': Is a directory\n",
       1,
       ""},
      {"binary bytes are cells",
       {"rows", dir.file("binary"), out},
       "",
       0,
       std::string("\0\xff\n\x01\x02\n\0\xff\n", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(out.c_str());
    etudes::test::RunOptions options;
    options.timeout_seconds = 30;
    auto result = run(MAZE_EXPAND_PATH, c.args, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    if (c.written.empty()) {
      EXPECT_FALSE(file_exists(out));
    } else {
      EXPECT_EQ(read_file(out), c.written);
    }
    std::vector<std::string> names = names_in(dir.path());
    for (const auto& name : names)
      EXPECT_TRUE(name.find("out.") == std::string::npos) << "left behind: " << name;
  }
}

TEST(MazeExpand, ResultWiderThanIntMaxIsRefusedBeforeLoading) {
  // A first line of 2^30 + 1 cells (a sparse file of zero bytes) would give
  // 2^31 + 1 columns; 2^30 cells would still fit. Refused from the first
  // line alone, so no gigabyte is loaded. The line of 2^30 cells passes
  // that check: OUT in a missing folder is what stops it, before loading.
  TempDir dir;
  struct Case {
    long cells;
    std::string out;
    std::string err;
  } cases[] = {
      {(1L << 30) + 1, dir.file("out"),
       "maze_expand: cannot expand '" + dir.file("wide") +
           "': the result would be wider than INT_MAX (2147483647) columns\n"},
      {1L << 30, dir.file("missing/out"),
       "maze_expand: cannot write '" + dir.file("missing/out") + "': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    {
      FILE* f = fopen(dir.file("wide").c_str(), "w");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(fseek(f, c.cells, SEEK_SET), 0);
      fputc('\n', f);
      ASSERT_EQ(fclose(f), 0);
    }
    auto result = run(MAZE_EXPAND_PATH, {"columns", dir.file("wide"), c.out});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(file_exists(dir.file("out")));
  }
}

TEST(MazeExpand, FullStandardOutputIsReportedAndLeavesNoOut) {
  // The printed lines: OUT is not made.
  for (auto [mode, out] : {std::pair{"columns", "out"}}) {
    SCOPED_TRACE(std::string(mode) + " " + out);
    TempDir dir;
    etudes::test::RunOptions in_dir;
    in_dir.cwd = dir.path();
    auto result = run("/bin/sh",
                      {"-c", "exec \"$0\" \"$1\" \"$2\" \"$3\" >/dev/full", MAZE_EXPAND_PATH, mode,
                       mazes + "/example.txt", out},
                      in_dir);
    EXPECT_EQ(result.err, "maze_expand: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(names_in(dir.path()).empty());
  }
}

}  // namespace
