// maze_generate as a process: every maze it makes is checked for its form
// and for being perfect by a checker written here; the bytes of a seed are
// pinned in golden files; and its random numbers against published
// outputs of the generators they come from.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "random.h"

namespace {

using etudes::test::file_exists;
using etudes::test::matches_golden;
using etudes::test::names_in;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::RunOptions;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string golden = std::string(TEST_SOURCE_DIR) + "/golden";
const std::string mazes = MAZES_DIR;

// Whether `text` is a perfect maze of rows x cols cells as maze_generate
// promises: every line of cols cells and a newline, only walls and spaces,
// the border walled but for one opening in the top row and one in the
// bottom row, a space at every odd line and odd column and a wall at every
// even line and even column, and the spaces connected with one fewer
// adjacent pair than there are spaces (a tree: one route between any two).
testing::AssertionResult is_perfect_maze(const std::string& text, size_t rows, size_t cols) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start != text.size()) return testing::AssertionFailure() << "text after the last newline";
  if (lines.size() != rows) return testing::AssertionFailure() << lines.size() << " lines, not " << rows;
  size_t spaces = 0, pairs = 0;
  for (size_t r = 0; r < rows; ++r) {
    if (lines[r].size() != cols)
      return testing::AssertionFailure() << "line " << r << " has " << lines[r].size();
    for (size_t c = 0; c < cols; ++c) {
      const char cell = lines[r][c];
      if (cell != ' ' && cell != 'X')
        return testing::AssertionFailure() << "byte " << int(cell) << " at " << r;
      if (r % 2 == 1 && c % 2 == 1 && cell != ' ')
        return testing::AssertionFailure() << "wall in the room at " << r << "," << c;
      if (r % 2 == 0 && c % 2 == 0 && cell != 'X')
        return testing::AssertionFailure() << "no wall at the corner " << r << "," << c;
      const bool border = r == 0 || r == rows - 1 || c == 0 || c == cols - 1;
      if (border && cell == ' ' && (c == 0 || c == cols - 1))
        return testing::AssertionFailure() << "opening in a side column at " << r << "," << c;
      if (cell != ' ') continue;
      ++spaces;
      if (c + 1 < cols && lines[r][c + 1] == ' ') ++pairs;
      if (r + 1 < rows && lines[r + 1][c] == ' ') ++pairs;
    }
  }
  for (size_t r : {size_t{0}, rows - 1}) {
    size_t openings = 0;
    for (char cell : lines[r]) openings += cell == ' ';
    if (openings != 1) return testing::AssertionFailure() << openings << " openings in line " << r;
  }
  // Flood fill from the top opening.
  std::vector<std::vector<bool>> seen(rows, std::vector<bool>(cols, false));
  std::vector<std::pair<size_t, size_t>> todo = {{0, lines[0].find(' ')}};
  seen[0][todo[0].second] = true;
  size_t reached = 0;
  while (!todo.empty()) {
    auto [r, c] = todo.back();
    todo.pop_back();
    ++reached;
    const std::pair<size_t, size_t> next[] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
    for (auto [nr, nc] : next) {
      if (nr >= rows || nc >= cols || seen[nr][nc] || lines[nr][nc] != ' ') continue;
      seen[nr][nc] = true;
      todo.push_back({nr, nc});
    }
  }
  if (reached != spaces)
    return testing::AssertionFailure() << reached << " of " << spaces << " spaces reached";
  if (pairs != spaces - 1)
    return testing::AssertionFailure() << pairs << " adjacent pairs for " << spaces << " spaces";
  return testing::AssertionSuccess();
}

TEST(MazeGenerate, MakesPerfectMazesOfTheSizeAsked) {
  const std::pair<const char*, const char*> sizes[] = {{"3", "3"}, {"3", "41"},  {"41", "3"},
                                                       {"5", "7"}, {"21", "41"}, {"101", "51"}};
  for (const char* algorithm : {"backtracker", "sidewinder"}) {
    for (auto [rows, cols] : sizes) {
      for (const char* seed : {"0", "1", "7", "18446744073709551615"}) {
        SCOPED_TRACE(std::string(algorithm) + " " + rows + " x " + cols + ", seed " + seed);
        auto result = run(MAZE_GENERATE_PATH, {"--seed", seed, "--algorithm", algorithm, rows, cols});
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(is_perfect_maze(result.out, std::stoul(rows), std::stoul(cols)));
      }
    }
  }
  // Without --algorithm: the backtracker; without --seed: a random one.
  for (int i = 0; i < 3; ++i) {
    auto result = run(MAZE_GENERATE_PATH, {"31", "45"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(is_perfect_maze(result.out, 31, 45));
  }
}

TEST(MazeGenerate, ASeedGivesTheSameBytesEverywhere) {
  // Pinned: a change of generator, of the bounded draw or of the carving
  // order shows here, whatever machine or library the build runs on.
  for (const char* algorithm : {"backtracker", "sidewinder"}) {
    SCOPED_TRACE(algorithm);
    auto result = run(MAZE_GENERATE_PATH, {"--algorithm", algorithm, "--seed", "7", "11", "21"});
    EXPECT_TRUE(matches_golden(result, golden, std::string("generate_") + algorithm + "_seed7"));
    EXPECT_EQ(run(MAZE_GENERATE_PATH, {"--algorithm", algorithm, "--seed", "7", "11", "21"}).out, result.out);
  }
  // The example mazes were made by these commands.
  struct {
    std::vector<std::string> args;
    const char* file;
  } examples[] = {
      {{"--seed", "7", "41", "81"}, "backtracker_41x81.txt"},
      {{"--seed", "3", "--algorithm", "sidewinder", "21", "41"}, "sidewinder_21x41.txt"},
  };
  for (const auto& e : examples) {
    SCOPED_TRACE(e.file);
    EXPECT_EQ(run(MAZE_GENERATE_PATH, e.args).out, read_file(mazes + "/" + e.file));
  }
  // Different seeds, different mazes; and no seed, a new maze each time.
  EXPECT_NE(run(MAZE_GENERATE_PATH, {"--seed", "1", "41", "41"}).out,
            run(MAZE_GENERATE_PATH, {"--seed", "2", "41", "41"}).out);
  EXPECT_NE(run(MAZE_GENERATE_PATH, {"41", "41"}).out, run(MAZE_GENERATE_PATH, {"41", "41"}).out);
}

TEST(MazeGenerate, RandomNumbersMatchThePublishedGenerators) {
  using etudes::maze::Random;
  // xoshiro256** from the state {1, 2, 3, 4}.
  Random xoshiro = Random::from_state(1, 2, 3, 4);
  for (uint64_t want : {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL})
    EXPECT_EQ(xoshiro.next(), want);
  // SplitMix64 from 0.
  uint64_t x = 0;
  EXPECT_EQ(Random::splitmix64(x), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(Random::splitmix64(x), 0x6e789e6aa1b965f4ULL);

  // Draws below a bound stay below it, and every value comes up about
  // equally often; 2^63 + 1 rejects almost half of all draws.
  Random random(2026);
  for (uint64_t bound : {1ULL, 2ULL, 3ULL, 24ULL, (1ULL << 63) + 1, ~0ULL}) {
    for (int i = 0; i < 1000; ++i) ASSERT_LT(random.below(bound), bound);
  }
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 30000; ++i) ++counts[random.below(3)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(MazeGenerate, ListsItsAlgorithms) {
  auto result = run(MAZE_GENERATE_PATH, {"--algorithm", "help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "backtracker  depth-first carving with an explicit stack: long, winding corridors (default)\n"
            "sidewinder   row by row: runs carved east, each joined once to the row above\n");
}

TEST(MazeGenerate, WritesOutWholeOrNotAtAll) {
  TempDir dir;
  const std::string maze = run(MAZE_GENERATE_PATH, {"--seed", "5", "21", "31"}).out;
  write_file(dir.file("out"), "old\n");
  auto result = run(MAZE_GENERATE_PATH, {"--seed", "5", "21", "31", dir.file("out")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(dir.file("out")), maze);
  EXPECT_EQ(run(MAZE_GENERATE_PATH, {"--seed", "5", "21", "31", "-"}).out, maze);

  // A size limit is known before anything is written.
  for (bool old_out : {false, true}) {
    SCOPED_TRACE(old_out ? "existing OUT" : "new OUT");
    TempDir limited;
    if (old_out) write_file(limited.file("out"), "old\n");
    result =
        run("/usr/bin/env", {"--default-signal=XFSZ", "sh", "-c", "ulimit -f 1; exec \"$0\" 41 41 \"$1\"",
                             MAZE_GENERATE_PATH, limited.file("out")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "maze_generate: cannot write '" + limited.file("out") +
                  "': File too large (the maze's 1722 bytes pass the file-size limit of 512 bytes)\n");
    EXPECT_EQ(names_in(limited.path()),
              old_out ? std::vector<std::string>{"out"} : std::vector<std::string>{});
    if (old_out) {
      EXPECT_EQ(read_file(limited.file("out")), "old\n");
    }
  }
  // A maze of exactly the limit fits: 3 lines of 511 cells and their
  // newlines are three 512-byte blocks.
  result = run("/bin/sh",
               {"-c", "ulimit -f 3; exec \"$0\" 3 511 \"$1\"", MAZE_GENERATE_PATH, dir.file("at_the_limit")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir.file("at_the_limit")).size(), 1536u);
  result = run("/bin/sh",
               {"-c", "ulimit -f 1; exec \"$0\" 41 41 >\"$1\"", MAZE_GENERATE_PATH, dir.file("redirected")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "maze_generate: cannot write to standard output: File too large (the maze's 1722 bytes pass the "
            "file-size limit of 512 bytes)\n");

  // A write that fails while the maze is carved (past the stream's 1 MiB
  // buffer) stops it, with the write's own reason.
  for (const char* out : {"/dev/full", "-"}) {
    SCOPED_TRACE(out);
    result =
        run("/bin/sh", {"-c", "exec \"$0\" --seed 1 2001 2001 \"$1\" >/dev/full", MAZE_GENERATE_PATH, out});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("maze_generate: cannot write ") +
                              (out[0] == '-' ? "to standard output" : "'/dev/full'") +
                              ": No space left on device\n");
  }

  // A file-size limit counts from where an appended standard output ends:
  // nothing is written when the maze would pass it.
  write_file(dir.file("appended"), std::string(1000, 'z'));
  result =
      run("/usr/bin/env", {"--default-signal=XFSZ", "sh", "-c", "ulimit -f 4; exec \"$0\" 41 41 >>\"$1\"",
                           MAZE_GENERATE_PATH, dir.file("appended")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "maze_generate: cannot write to standard output: File too large (the maze's 1722 bytes after the "
            "1000 already there pass the file-size limit of 2048 bytes)\n");
  EXPECT_EQ(read_file(dir.file("appended")), std::string(1000, 'z'));
}

// What an allocation that fails would have taken: every block the
// algorithm asks for, the rooms, the move stack and two lines for the
// backtracker, two lines for the sidewinder.
TEST(MazeGenerate, FailedAllocationsGiveTheTrueReason) {
  const struct {
    const char* algorithm;
    const char* rows;
    const char* cols;
    const char* needs;
  } cases[] = {
      {"backtracker", "21", "41", "399"},  // (20 + 2) x (10 + 2) + 200 / 4 + 1 + 2 x 42
      {"sidewinder", "21", "41", "84"},
      {"backtracker", "30001", "30001", "281370009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.algorithm) + " " + c.rows + " x " + c.cols);
    RunOptions options;
    options.env = {{"ETUDES_FAIL_ALLOC", "from:1"}};
    const auto r = run(MAZE_GENERATE_FAILING_ALLOC_PATH,
                       {"--algorithm", c.algorithm, c.rows, c.cols, "/dev/null"}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("maze_generate: cannot make a ") + c.rows + " x " + c.cols +
                         " maze: out of memory (it needs " + c.needs + " bytes)\n");
  }
}

TEST(MazeGenerate, BadArguments) {
  const std::string hint =
      "\nUsage: maze_generate [--seed N] [--algorithm NAME] ROWS COLS [OUT]\n"
      "Try 'maze_generate --help' for more information.\n";
  auto bad = [](const char* what, const char* text) {
    return std::string("maze_generate: invalid ") + what + " '" + text +
           "': an odd whole number of at least 3 is needed\n";
  };
  const std::string bad_seed = "': a whole number from 0 to 18446744073709551615 is needed\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {{}, "maze_generate: missing operand" + hint, 2},
      {{"5"}, "maze_generate: missing operand" + hint, 2},
      {{"5", "5", "out", "more"}, "maze_generate: extra operand 'more'" + hint, 2},
      {{"--seed"}, "maze_generate: option '--seed' requires an argument" + hint, 2},
      {{"4", "5"}, bad("ROWS", "4"), 2},
      {{"5", "4"}, bad("COLS", "4"), 2},
      {{"1", "5"}, bad("ROWS", "1"), 2},
      {{"5", "0"}, bad("COLS", "0"), 2},
      {{"-5", "5"}, bad("ROWS", "-5"), 2},
      {{"-0", "5"}, bad("ROWS", "-0"), 2},  // numbers, not options
      {{"-.5", "5"}, bad("ROWS", "-.5"), 2},
      {{"+-5", "5"}, bad("ROWS", "+-5"), 2},
      {{" 5", "5"}, bad("ROWS", " 5"), 2},
      {{"5x", "5"}, bad("ROWS", "5x"), 2},
      {{"", "5"}, bad("ROWS", ""), 2},
      {{"5", "5.0"}, bad("COLS", "5.0"), 2},
      {{"5", "99999999999999999999998"}, bad("COLS", "99999999999999999999998"), 2},
      {{"--seed", "-1", "5", "5"}, "maze_generate: invalid seed '-1" + bad_seed, 2},
      {{"--seed", "x", "5", "5"}, "maze_generate: invalid seed 'x" + bad_seed, 2},
      {{"--seed", "18446744073709551616", "5", "5"},
       "maze_generate: invalid seed '18446744073709551616" + bad_seed,
       2},
      {{"--algorithm", "prim", "5", "5"},
       "maze_generate: unknown algorithm 'prim' (--algorithm help lists them)\n",
       2},
      // Odd whole numbers, but no file could hold the text.
      {{"99999999999999999999999", "5"},
       "maze_generate: cannot make a 99999999999999999999999 x 5 maze: its text would pass "
       "9223372036854775807 "
       "bytes, the largest possible file\n",
       1},
      {{"4294967297", "4294967297"},
       "maze_generate: cannot make a 4294967297 x 4294967297 maze: its text would pass 9223372036854775807 "
       "bytes, "
       "the largest possible file\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    auto result = run(MAZE_GENERATE_PATH, c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

}  // namespace
