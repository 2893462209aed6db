// The maze grid: allocation and its invariants, reading (well-formed and
// malformed files), writing, both expansions checked against a reference
// written on strings, and every allocation failed in turn.
#include "maze_grid.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "capture_stdout.h"
#include "process.h"

namespace {

using etudes::test::read_file;
using etudes::test::TempDir;
using etudes::test::write_file;
using Rows = std::vector<std::string>;

struct GridDeleter {
  void operator()(Maze* maze) const { Deallocate_maze_space(maze); }
};
using Grid = std::unique_ptr<Maze, GridDeleter>;

Rows rows_of(const Maze* maze) {
  Rows rows;
  for (int i = 0; i < maze->nrow; ++i)
    rows.emplace_back(maze->maze_array[i], static_cast<size_t>(maze->ncol));
  return rows;
}

Grid grid_of(const Rows& rows) {
  Grid grid(Allocate_maze_space(static_cast<int>(rows.size()), static_cast<int>(rows[0].size())));
  for (size_t i = 0; i < rows.size(); ++i) rows[i].copy(grid->maze_array[i], rows[i].size());
  return grid;
}

std::string text_of(const Rows& rows) {
  std::string text;
  for (const auto& r : rows) text += r + "\n";
  return text;
}

// Reads `bytes` from a file through Read_maze_from_2Dfile.
Grid read_bytes(const std::string& bytes) {
  TempDir dir;
  write_file(dir.file("in"), bytes);
  FILE* f = fopen(dir.file("in").c_str(), "r");
  Grid grid(Read_maze_from_2Dfile(f));
  fclose(f);
  return grid;
}

// Runs an expansion, returning its grid and what it printed.
template <class Expand>
std::pair<Grid, std::string> expand(Expand fn, const Maze* maze) {
  Grid grid;
  std::string printed = capture_stdout([&] { grid = Grid(fn(maze)); });
  return {std::move(grid), printed};
}

const Rows example = {"XX XX", "X   X", "XXXXX"};

TEST(MazeGrid, AllocatesOneContiguousBlockOfRows) {
  for (auto [nrow, ncol] : {std::pair{1, 1}, {1, 7}, {3, 5}, {40, 2}}) {
    Grid grid(Allocate_maze_space(nrow, ncol));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->nrow, nrow);
    EXPECT_EQ(grid->ncol, ncol);
    for (int i = 0; i < nrow; ++i) EXPECT_EQ(grid->maze_array[i], grid->maze_array[0] + i * ncol);
  }
}

TEST(MazeGrid, RefusesSizesBelowOne) {
  for (auto [nrow, ncol] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {INT_MIN, INT_MIN}, {INT_MIN, 3}})
    EXPECT_EQ(Allocate_maze_space(nrow, ncol), nullptr) << nrow << "x" << ncol;
}

TEST(MazeGrid, ReadsAndWritesTheExample) {
  Grid grid = read_bytes(text_of(example));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->nrow, 3);
  EXPECT_EQ(grid->ncol, 5);
  EXPECT_EQ(grid->maze_array[0][2], ' ');
  EXPECT_EQ(grid->maze_array[2][4], 'X');
  EXPECT_EQ(rows_of(grid.get()), example);
  TempDir dir;
  EXPECT_EQ(Write_maze_to_2Dfile(dir.file("out").c_str(), grid.get()), 18);
  EXPECT_EQ(read_file(dir.file("out")), text_of(example));

  Grid small = grid_of({"X X", "XXX"});
  EXPECT_EQ(Write_maze_to_2Dfile(dir.file("small").c_str(), small.get()), 8);
  EXPECT_EQ(read_file(dir.file("small")), "X X\nXXX\n");
}

TEST(MazeGrid, ReadRewindsAStreamLeftAtItsEnd) {
  TempDir dir;
  write_file(dir.file("in"), text_of(example));
  FILE* f = fopen(dir.file("in").c_str(), "r");
  while (getc(f) != EOF) {
  }
  Grid grid(Read_maze_from_2Dfile(f));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(rows_of(grid.get()), example);
  EXPECT_EQ(getc(f), EOF);  // left at its end
  fclose(f);
}

TEST(MazeGrid, WriteToAFolderThatDoesNotExistOrAFullDevice) {
  Grid grid = grid_of(example);
  TempDir dir;
  EXPECT_EQ(Write_maze_to_2Dfile(dir.file("missing/out").c_str(), grid.get()), -1);
  EXPECT_FALSE(etudes::test::file_exists(dir.file("missing/out")));
  EXPECT_EQ(Write_maze_to_2Dfile("/dev/full", grid.get()), -1);
}

TEST(MazeGrid, ReadsMalformedFilesAsDocumented) {
  struct Case {
    std::string bytes;
    Rows rows;  // empty: null expected
  } cases[] = {
      {"", {}},
      {"\nXXX\n", {}},                              // empty first line
      {"XX XX\nX   X\nXXXXX", example},             // no final newline
      {"X \r\nXX\r\n", {"X \r", "XX\r"}},           // CRLF: \r is a cell
      {"X X\nX\nX    X\n", {"X X", "XXX", "X  "}},  // short padded, long cut
      {"X X\n\nXXX\n", {"X X", "XXX", "XXX"}},      // an empty line: walls
      {"XX XXXXX\n", {"XX XXXXX"}},                 // one row
      {"X\n \nX\n", {"X", " ", "X"}},               // one column
      {std::string("\0 \xff\n\xff\0 \n", 8), {std::string("\0 \xff", 3), std::string("\xff\0 ", 3)}},
      {"XXX", {"XXX"}},             // one line, no newline
      {"XXX\n X", {"XXX", " XX"}},  // a short last line, no newline
      // Sizes that fit the first line's width, lines that do not.
      {"XXX\nX\nXXXXX\n", {"XXX", "XXX", "XXX"}},
      {"XX\nXX\nXXX", {"XX", "XX", "XX"}},
      {"XX\nXXX\nX\n", {"XX", "XX", "XX"}},
      {"XX\n\n\nXX", {"XX", "XX", "XX", "XX"}},
      // Two short lines as long as a row and its newline: the newline between
      // them is no cell.
      {"X X\nX\n \nXXX\n", {"X X", "XXX", " XX", "XXX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Grid grid = read_bytes(c.bytes);
    if (c.rows.empty()) {
      EXPECT_EQ(grid, nullptr);
    } else {
      ASSERT_NE(grid, nullptr);
      EXPECT_EQ(rows_of(grid.get()), c.rows);
    }
  }
}

Rows random_maze(std::mt19937& rng, int nrow, int ncol) {
  Rows rows(static_cast<size_t>(nrow), std::string(static_cast<size_t>(ncol), 'X'));
  for (auto& r : rows)
    for (auto& cell : r) cell = rng() % 3 == 0 ? ' ' : 'X';
  return rows;
}

TEST(MazeGrid, RoundTripReproducesRandomMazes) {
  std::mt19937 rng(12345);
  TempDir dir;
  for (int n = 0; n < 40; ++n) {
    Rows rows = random_maze(rng, 1 + static_cast<int>(rng() % 30), 1 + static_cast<int>(rng() % 30));
    // Any byte but the newline is a cell and must survive.
    const char byte = static_cast<char>(rng() % 256);
    rows[0][0] = byte == '\n' ? '\0' : byte;
    write_file(dir.file("in"), text_of(rows));
    FILE* f = fopen(dir.file("in").c_str(), "r");
    Grid grid(Read_maze_from_2Dfile(f));
    fclose(f);
    ASSERT_NE(grid, nullptr);
    int written = Write_maze_to_2Dfile(dir.file("out").c_str(), grid.get());
    EXPECT_EQ(written, static_cast<int>(text_of(rows).size()));
    EXPECT_EQ(read_file(dir.file("out")), text_of(rows));
  }
}

TEST(MazeGrid, BigGridsAreWrittenWholeThroughTheBigBuffer) {
  std::mt19937 rng(7);
  Rows rows = random_maze(rng, 600, 2000);  // over 1 MiB of text
  Grid grid = grid_of(rows);
  TempDir dir;
  EXPECT_EQ(Write_maze_to_2Dfile(dir.file("out").c_str(), grid.get()), 600 * 2001);
  EXPECT_EQ(read_file(dir.file("out")), text_of(rows));
}

// Reference expansions, written on strings.
Rows reference_rows(const Rows& src) {
  Rows out = src;
  for (size_t k = src.size() - 1; k-- > 0;) out.push_back(src[k]);
  return out;
}

Rows reference_columns(const Rows& src, int& col, int& row) {
  Rows out;
  for (const auto& r : src) {
    std::string left = r.substr(0, r.size() - 1);
    out.push_back(r + std::string(left.rbegin(), left.rend()));
  }
  const int width = static_cast<int>(out[0].size());
  const int height = static_cast<int>(out.size());
  col = width / 2;
  row = height / 2;
  out[static_cast<size_t>(row)][static_cast<size_t>(col)] = ' ';
  auto cell = [&](int i, int j) { return out[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
  if (height >= 3) {
    for (int step : {1, -1}) {
      int a = col;
      while (a + step >= 0 && a + step < width && cell(row - 1, a) == 'X' && cell(row + 1, a) == 'X' &&
             cell(row, a + step) == 'X') {
        a += step;
        out[static_cast<size_t>(row)][static_cast<size_t>(a)] = ' ';
      }
    }
  }
  return out;
}

TEST(MazeGrid, ExpandsTheDocumentedExamples) {
  Grid src = grid_of(example);
  auto [down, down_printed] = expand(Expand_maze_row, src.get());
  EXPECT_EQ(rows_of(down.get()), (Rows{example[0], example[1], example[2], example[1], example[0]}));
  EXPECT_EQ(down_printed, "");

  struct Case {
    Rows src;
    std::string printed;
    Rows expected;
  } cases[] = {
      {example, "col = 4\nrow = 1\n", {"XX XXX XX", "X       X", "XXXXXXXXX"}},
      {{"XX XX", "X   X", "X XXX", "X   X", "XXXXX"},
       "col = 4\nrow = 2\n",
       {"XX XXX XX", "X   X   X", "X X   X X", "X   X   X", "XXXXXXXXX"}},
      {{"XXXXX", " XXXX", "XXXXX"}, "col = 4\nrow = 1\n", {"XXXXXXXXX", "         ", "XXXXXXXXX"}},
      {{"X X", "X X", "X X", "XXX"}, "col = 2\nrow = 2\n", {"X X X", "X X X", "X   X", "XXXXX"}},
      // Walls up to both ends: the walks stop at the first and last column.
      {{"XXX", "XXX", "XXX"}, "col = 2\nrow = 1\n", {"XXXXX", "     ", "XXXXX"}},
      // Fewer than three rows: only the seam cell.
      {{"XXX", "XXX"}, "col = 2\nrow = 1\n", {"XXXXX", "XX XX"}},
      {{"XXX"}, "col = 2\nrow = 0\n", {"XX XX"}},
      // The seam cell becomes a path whatever it held (found by fuzzing).
      {{"XX\r", "XX\r"}, "col = 2\nrow = 1\n", {"XX\rXX", "XX XX"}},
      {{"X", "X", "X"}, "col = 0\nrow = 1\n", {"X", " ", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text_of(c.src));
    Grid g = grid_of(c.src);
    auto [wide, printed] = expand(Expand_maze_column, g.get());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(rows_of(wide.get()), c.expected);
    EXPECT_EQ(rows_of(g.get()), c.src);  // the source is untouched
  }
}

TEST(MazeGrid, ExpansionsOfRandomMazesMatchTheReference) {
  std::mt19937 rng(99);
  for (int n = 0; n < 200; ++n) {
    Rows src = random_maze(rng, 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 12));
    if (n % 2) {  // mostly walls, so that the walks get long
      for (auto& r : src)
        for (auto& cell : r) cell = rng() % 8 == 0 ? ' ' : 'X';
    }
    Grid g = grid_of(src);
    auto [down, down_printed] = expand(Expand_maze_row, g.get());
    EXPECT_EQ(rows_of(down.get()), reference_rows(src));
    int col, row;
    Rows expected = reference_columns(src, col, row);
    auto [wide, printed] = expand(Expand_maze_column, g.get());
    EXPECT_EQ(rows_of(wide.get()), expected) << text_of(src);
    EXPECT_EQ(printed, "col = " + std::to_string(col) + "\nrow = " + std::to_string(row) + "\n");
  }
}

TEST(MazeGrid, ExpansionsTooBigForAnIntGiveNull) {
  // A record that claims a huge width; the expansion must refuse it before
  // touching any cell.
  char cell = 'X';
  char* row = &cell;
  Maze huge{1, INT_MAX / 2 + 2, &row};
  auto [wide, printed] = expand(Expand_maze_column, &huge);
  EXPECT_EQ(wide, nullptr);
  EXPECT_EQ(printed, "");
  Maze tall{INT_MAX / 2 + 2, 1, &row};
  EXPECT_EQ(Expand_maze_row(&tall), nullptr);
}

// Fails each allocation of `fn` in turn: null, nothing leaked, nothing
// printed; then one call past the last allocation succeeds.
template <class Fn>
void fail_each_allocation(const char* what, Fn fn, long expected_allocations) {
  for (long n = 1; n <= expected_allocations; ++n) {
    SCOPED_TRACE(std::string(what) + ": allocation " + std::to_string(n));
    long live = 0;
    Maze* result = nullptr;
    bool failed = false;
    std::string printed = capture_stdout([&] {
      live = alloc_live_blocks();
      alloc_fail_nth(n);
      result = fn();
      failed = !alloc_fail_pending();
      alloc_fail_off();
    });
    EXPECT_TRUE(failed);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(alloc_live_blocks(), live);
    EXPECT_EQ(printed, "");
    Deallocate_maze_space(result);
  }
  Maze* result = nullptr;
  capture_stdout([&] {
    alloc_fail_nth(expected_allocations + 1);  // one past the last: succeeds
    result = fn();
    alloc_fail_off();
  });
  EXPECT_NE(result, nullptr) << what;
  Deallocate_maze_space(result);
}

TEST(MazeGrid, FailingEachAllocationGivesNullAndLeaksNothing) {
  Grid src = grid_of(example);
  TempDir dir;
  write_file(dir.file("in"), text_of(example));
  FILE* f = fopen(dir.file("in").c_str(), "r");
  fail_each_allocation(
      "Allocate_maze_space", [] { return Allocate_maze_space(3, 5); }, 3);
  fail_each_allocation(
      "Read_maze_from_2Dfile", [&] { return Read_maze_from_2Dfile(f); }, 3);
  // A file whose size fits its width but whose lines do not: the one-pass
  // read gives up and the general path allocates a second grid.
  write_file(dir.file("odd"), "XXX\nX\nXXXXX\n");
  FILE* odd = fopen(dir.file("odd").c_str(), "r");
  fail_each_allocation(
      "Read_maze_from_2Dfile, malformed", [&] { return Read_maze_from_2Dfile(odd); }, 6);
  fclose(odd);
  fail_each_allocation(
      "Expand_maze_row", [&] { return Expand_maze_row(src.get()); }, 3);
  fail_each_allocation(
      "Expand_maze_column", [&] { return Expand_maze_column(src.get()); }, 3);
  fclose(f);
}

TEST(MazeGrid, WriteWithoutItsBigBufferStillWritesEverything) {
  std::mt19937 rng(3);
  Rows rows = random_maze(rng, 600, 2000);
  Grid grid = grid_of(rows);
  TempDir dir;
  long live = alloc_live_blocks();
  alloc_fail_nth(1);
  int written = Write_maze_to_2Dfile(dir.file("out").c_str(), grid.get());
  bool failed = !alloc_fail_pending();
  alloc_fail_off();
  EXPECT_TRUE(failed);
  EXPECT_EQ(written, 600 * 2001);
  EXPECT_EQ(alloc_live_blocks(), live);
  EXPECT_EQ(read_file(dir.file("out")), text_of(rows));
}

}  // namespace
