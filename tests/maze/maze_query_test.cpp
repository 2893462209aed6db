// maze_query as a process: the documented runs against golden files, and a
// table of bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::file_exists;
using etudes::test::matches_golden;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string golden = std::string(TEST_SOURCE_DIR) + "/golden";
const std::string example = std::string(MAZES_DIR) + "/example.txt";

TEST(MazeQuery, PrintsTheDocumentedLines) {
  struct {
    const char* name;
    const char* row;
    const char* col;
  } cases[] = {
      {"query_example", "3", "2"},
      {"query_path_cell", "2", "3"},
      {"query_newline_cell", "1", "6"},
  };
  for (auto c : cases) {
    TempDir dir;
    auto result = run(MAZE_QUERY_PATH, {example, dir.file("one"), c.row, c.col});
    EXPECT_TRUE(matches_golden(result, golden, c.name));
    EXPECT_EQ(read_file(dir.file("one")), "XX XXX   XXXXXX");
  }
}

TEST(MazeQuery, OneLineFileInAMissingFolderShowsMinusOne) {
  TempDir dir;
  auto result = run(MAZE_QUERY_PATH, {example, dir.file("missing/one"), "3", "2", "ignored"});
  EXPECT_TRUE(matches_golden(result, golden, "query_no_one_line_file"));
}

TEST(MazeQuery, OneLineFileNamingTheMazeItselfShowsMinusOneAndKeepsTheMaze) {
  for (const char* how : {"same path", "hard link", "symbolic link"}) {
    SCOPED_TRACE(how);
    TempDir dir;
    const std::string maze = dir.file("maze.txt");
    write_file(maze, read_file(example));
    std::string one = maze;
    if (std::string(how) == "hard link") {
      one = dir.file("hard");
      ASSERT_EQ(link(maze.c_str(), one.c_str()), 0);
    } else if (std::string(how) == "symbolic link") {
      one = dir.file("soft");
      ASSERT_EQ(symlink(maze.c_str(), one.c_str()), 0);
    }
    auto result = run(MAZE_QUERY_PATH, {maze, one, "3", "2"});
    EXPECT_EQ(result.out,
              "total row, column = 3 5\ntop open location = 3\ntotal path number = 4\n"
              "return type = X\ntotal written number = -1\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(maze), read_file(example));
  }
}

// A name that stands for standard output or an open descriptor is written
// through it, after the lines before, as every program writes such a name:
// `>> log` stays an append, and "-" is standard output, not a file of that
// name. A descriptor that was not open when the program started, or one
// that is the maze file itself, shows -1, and nothing is written to it.
TEST(MazeQuery, WritesThroughANameThatStandsForADescriptor) {
  const std::string lines =
      "total row, column = 3 5\ntop open location = 3\ntotal path number = 4\nreturn type = X\n";
  const std::string cells = "XX XXX   XXXXXX";
  const std::string written = "total written number = 15\n";
  const std::string refused = "total written number = -1\n";
  const struct {
    const char* one;
    const char* redirect;  // of the shell that runs the program
    std::string out;
    std::string log;  // after its first line
  } cases[] = {
      {"-", ">>\"$LOG\"", "", lines + cells + written},
      {"/dev/stdout", ">>\"$LOG\"", "", lines + cells + written},
      {"/proc/self/fd/1", ">>\"$LOG\"", "", lines + cells + written},
      {"/dev/fd/3", "3>>\"$LOG\"", lines + written, cells},
      {"/dev/stderr", "2>>\"$LOG\"", lines + written, cells},
      {"/dev/fd/3", "3>&-", lines + refused, ""},
      {"/dev/fd/3", "3>>\"$MAZE\"", lines + refused, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.one) + " " + c.redirect);
    TempDir dir;
    const std::string maze = dir.file("maze.txt");
    write_file(maze, read_file(example));
    write_file(dir.file("log"), "log\n");
    etudes::test::RunOptions options;
    options.env = {{"LOG", dir.file("log")}, {"MAZE", maze}};
    options.cwd = dir.path();
    const auto r =
        run("/bin/sh",
            {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirect, MAZE_QUERY_PATH, maze, c.one, "3", "2"},
            options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("log")), "log\n" + c.log);
    EXPECT_EQ(read_file(maze), read_file(example));
    EXPECT_EQ(etudes::test::names_in(dir.path()).size(), 2u);
  }
  // Into a pipe.
  const auto piped = run(MAZE_QUERY_PATH, {example, "-", "3", "2"});
  EXPECT_EQ(piped.out, lines + cells + written);
  EXPECT_EQ(piped.status, 0);
  // A descriptor that cannot take the bytes.
  const auto full = run(
      "/bin/sh", {"-c", "exec \"$0\" \"$@\" 3>/dev/full", MAZE_QUERY_PATH, example, "/dev/fd/3", "3", "2"});
  EXPECT_EQ(full.out, lines + refused);
  EXPECT_EQ(full.status, 0);
}

TEST(MazeQuery, BadInput) {
  TempDir dir;
  write_file(dir.file("empty"), "");
  write_file(dir.file("binary"), std::string("\0\xff\x01 \n\x80 \n", 8));
  const std::string usage =
      "maze_query: missing operand\nUsage: maze_query MAZE_FILE ONE_LINE_FILE ROW COLUMN\n"
      "Try 'maze_query --help' for more information.\n";
  const std::string one = dir.file("one");
  const std::string example_lines = "total row, column = 3 5\ntop open location = 3\ntotal path number = 4\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"no arguments", {}, "", usage, 2},
      {"three arguments", {example, one, "1"}, "", usage, 2},
      {"missing file",
       {dir.file("nope"), one, "1", "1"},
       "",
       "maze_query: cannot open '" + dir.file("nope") + "': No such file or directory\n",
       1},
      {"a directory",
       {dir.path(), one, "1", "1"},
       "",
       "maze_query: cannot open '" + dir.path() + "': Is a directory\n",
       1},
      {"empty file",
       {dir.file("empty"), one, "1", "1"},
       "total row, column = 0 0\ntop open location = 0\ntotal path number = 0\nreturn type = \xff\n"
       "total written number = 0\n",
       "",
       0},
      {"binary bytes",
       {dir.file("binary"), one, "2", "1"},
       "total row, column = 2 2\ntop open location = 4\ntotal path number = 2\nreturn type = \x80\n"
       "total written number = 6\n",
       "",
       0},
      {"negative row",
       {example, one, "-3", "2"},
       example_lines + "return type = \xff\ntotal written number = 15\n",
       "",
       0},
      {"zero row and column",
       {example, one, "0", "0"},
       example_lines + "return type = \xff\ntotal written number = 15\n",
       "",
       0},
      {"huge row",
       {example, one, "99999999999999999999", "1"},
       example_lines + "return type = \xff\ntotal written number = 15\n",
       "",
       0},
      {"huge negative column",
       {example, one, "1", "-99999999999"},
       example_lines + "return type = \xff\ntotal written number = 15\n",
       "",
       0},
      {"not numbers: row 0, column 0",
       {example, one, "abc", "x1"},
       example_lines + "return type = \xff\ntotal written number = 15\n",
       "",
       0},
      {"leading blanks and sign, trailing text",
       {example, one, "  +2", "3rd"},
       example_lines + "return type =  \ntotal written number = 15\n",
       "",
       0},
      {"one-line file on a full device",
       {example, "/dev/full", "3", "2"},
       example_lines + "return type = X\ntotal written number = -1\n",
       "",
       0},
      {"unreadable maze: every line shown, then the reason",
       {"/proc/self/mem", one, "1", "1"},
       "total row, column = 0 0\ntop open location = 0\ntotal path number = 0\nreturn type = \xff\n"
       "total written number = -1\n",
       "maze_query: cannot read '/proc/self/mem': Input/output error\n",
       1},
      {"a row that looks like an option is an operand",
       {example, one, "-1", "--help"},
       example_lines + "return type = \xff\ntotal written number = 15\n",
       "",
       0},
      {"-- ends the options: a maze file named like one",
       {"--", "--help", one, "1", "1"},
       "",
       "maze_query: cannot open '--help': No such file or directory\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = run(MAZE_QUERY_PATH, c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(MazeQuery, FileSizeLimitShowsMinusOneNotASignal) {
  // The one-line file of the 201 x 201 maze passes a limit of one 512-byte
  // block; with SIGXFSZ at its default the program must ignore the signal
  // and report the failed write as for any other.
  TempDir dir;
  auto result =
      run("/usr/bin/env", {"--default-signal=XFSZ", "sh", "-c", "ulimit -f 1; exec \"$0\" \"$1\" \"$2\" 1 1",
                           MAZE_QUERY_PATH, std::string(MAZES_DIR) + "/maze_201x201.txt", dir.file("one")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("\ntotal written number = -1\n"), std::string::npos) << result.out;
}

TEST(MazeQuery, InputThatIsNotARegularFileIsRefused) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);  // no writer: opening must not wait
  etudes::test::RunOptions piped;
  piped.input = read_file(example);
  piped.timeout_seconds = 10;
  struct Case {
    const char* what;
    std::string maze;
    etudes::test::RunOptions options;
  } cases[] = {
      {"a FIFO", dir.file("fifo"), piped},
      {"standard input, a pipe", "/dev/stdin", piped},
      {"a character device", "/dev/null", piped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = run(MAZE_QUERY_PATH, {c.maze, dir.file("one"), "1", "1"}, c.options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "maze_query: cannot read '" + c.maze + "': not a regular file\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(file_exists(dir.file("one")));
  }
}

TEST(MazeQuery, UnreadableFileIsReportedNotQueried) {
  TempDir dir;
  const auto [program, options] = etudes::test::as_nobody(dir, MAZE_QUERY_PATH);
  write_file(dir.file("locked"), "XX XX\n");
  chmod(dir.file("locked").c_str(), 0);
  auto result = run(program, {dir.file("locked"), dir.file("one"), "1", "1"}, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "maze_query: cannot open '" + dir.file("locked") + "': Permission denied\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(file_exists(dir.file("one")));
}

}  // namespace
