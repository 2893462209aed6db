// maze_solve: the search (and its record of itself) against a
// breadth-first search written here over row and column pairs, on random
// grids full of loops and on generated mazes; then the program as a
// process, on hand-made mazes with their exact results, bad input, and
// what it does to OUT.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "maze_solver.h"
#include "process.h"

namespace {

using etudes::maze::SearchLog;
using etudes::maze::solve_maze;
using etudes::maze::solve_maze_recording;
using etudes::maze::SolveStatus;
using etudes::test::names_in;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string mazes = MAZES_DIR;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

struct Cell {
  int r = -1, c = -1;
  bool operator==(const Cell&) const = default;
};

// The reference: distances from the entrance by a queue of (row, column)
// pairs; the exit is the nearest other border space, the first in reading
// order among equally near ones.
struct Reference {
  bool entrance_found = false;
  bool exit_found = false;
  Cell entrance, exit;
  int distance = 0;                    // of the exit
  std::vector<std::vector<int>> dist;  // of every cell from the entrance; -1: never reached
};

Reference reference_solve(const std::vector<std::string>& grid) {
  Reference ref;
  const int rows = static_cast<int>(grid.size()), cols = static_cast<int>(grid[0].size());
  const size_t first = grid[0].find(' ');
  if (first == std::string::npos) return ref;
  ref.entrance_found = true;
  ref.entrance = {0, static_cast<int>(first)};
  std::vector<std::vector<int>> dist(rows, std::vector<int>(cols, -1));
  std::deque<Cell> queue = {ref.entrance};
  dist[0][first] = 0;
  while (!queue.empty()) {
    Cell at = queue.front();
    queue.pop_front();
    const Cell next[] = {{at.r - 1, at.c}, {at.r + 1, at.c}, {at.r, at.c - 1}, {at.r, at.c + 1}};
    for (Cell n : next) {
      if (n.r < 0 || n.r >= rows || n.c < 0 || n.c >= cols) continue;
      if (grid[n.r][n.c] != ' ' || dist[n.r][n.c] >= 0) continue;
      dist[n.r][n.c] = dist[at.r][at.c] + 1;
      queue.push_back(n);
    }
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const bool border = r == 0 || r == rows - 1 || c == 0 || c == cols - 1;
      if (!border || dist[r][c] <= 0) continue;
      if (!ref.exit_found || dist[r][c] < ref.distance) {
        ref.exit_found = true;
        ref.exit = {r, c};
        ref.distance = dist[r][c];
      }
    }
  ref.dist = std::move(dist);
  return ref;
}

// Whether `log` records the search of a solved `grid` as the reference
// sees it: every cell up to the exit's distance once, none further, each
// in the layer of its distance.
testing::AssertionResult records_layers(const std::vector<std::string>& grid, const Reference& ref,
                                        const SearchLog& log) {
  const size_t stride = grid[0].size() + 1;
  if (log.layer_count != static_cast<size_t>(ref.distance) + 2)
    return testing::AssertionFailure() << log.layer_count << " layer starts for distance " << ref.distance;
  if (log.layers[0] != 0 || log.layers[log.layer_count - 1] != log.cell_count)
    return testing::AssertionFailure() << "the layers do not span the cells";
  size_t within = 0;
  for (const auto& line : ref.dist)
    within += static_cast<size_t>(
        std::count_if(line.begin(), line.end(), [&](int d) { return d >= 0 && d <= ref.distance; }));
  if (log.cell_count != within)
    return testing::AssertionFailure() << log.cell_count << " cells, not " << within;
  std::vector<bool> seen(grid.size() * stride);
  for (size_t d = 0; d + 1 < log.layer_count; ++d) {
    for (size_t i = log.layers[d]; i < log.layers[d + 1]; ++i) {
      const size_t cell = log.cells[i];
      if (cell >= seen.size() || seen[cell] || ref.dist[cell / stride][cell % stride] != static_cast<int>(d))
        return testing::AssertionFailure() << "cell " << cell << " in layer " << d;
      seen[cell] = true;
    }
  }
  return testing::AssertionSuccess();
}

// Whether `solved` is `grid` with one shortest route of `ref` drawn in '.':
// only spaces changed, exactly distance + 1 of them, the entrance and the
// exit among them, and the exit reached from the entrance through them in
// `distance` steps.
testing::AssertionResult is_route(const std::vector<std::string>& grid,
                                  const std::vector<std::string>& solved, const Reference& ref) {
  if (solved.size() != grid.size()) return testing::AssertionFailure() << "line count changed";
  int dots = 0;
  for (size_t r = 0; r < grid.size(); ++r) {
    if (solved[r].size() != grid[r].size())
      return testing::AssertionFailure() << "line " << r << " changed size";
    for (size_t c = 0; c < grid[r].size(); ++c) {
      if (solved[r][c] == grid[r][c]) continue;
      if (solved[r][c] != '.' || grid[r][c] != ' ')
        return testing::AssertionFailure() << "changed " << r << "," << c;
      ++dots;
    }
  }
  if (dots != ref.distance + 1)
    return testing::AssertionFailure() << dots << " cells marked, not " << ref.distance + 1;
  std::vector<std::string> route = solved;
  for (size_t r = 0; r < grid.size(); ++r)
    for (size_t c = 0; c < grid[r].size(); ++c) route[r][c] = solved[r][c] != grid[r][c] ? ' ' : 'X';
  if (route[ref.entrance.r][ref.entrance.c] != ' ' || route[ref.exit.r][ref.exit.c] != ' ')
    return testing::AssertionFailure() << "the route misses the entrance or the exit";
  Reference along = reference_solve(route);
  if (!along.exit_found && ref.distance > 0)
    return testing::AssertionFailure() << "the marked cells are not a route";
  return testing::AssertionSuccess();
}

std::string text_of(const std::vector<std::string>& grid) {
  std::string text;
  for (const auto& line : grid) text += line + "\n";
  return text;
}

TEST(MazeSolver, AgreesWithAReferenceSearchOnRandomGrids) {
  // Grids with loops, several exits or none, no entrance, and bytes that
  // are walls though not "X" (among them the bytes below 4, which make the
  // search keep its marks apart from the text). Each grid is solved with
  // the default frontier ring and with rings of 1 to 5 cells, which push
  // most of the frontier out to wait: the result must not change.
  std::mt19937 random(2026);
  const char walls[] = {'X', 'X', 'X', '#', '\r', '\x01', '\x03', '\0', '.'};
  int solved = 0, no_way_out = 0, no_opening = 0;
  for (int round = 0; round < 3000; ++round) {
    const int rows = 1 + static_cast<int>(random() % 12), cols = 1 + static_cast<int>(random() % 12);
    const unsigned open_percent = 40 + random() % 40;
    const bool plain = random() % 2 == 0;
    std::vector<std::string> grid(rows, std::string(cols, 'X'));
    for (auto& line : grid)
      for (char& cell : line)
        cell = random() % 100 < open_percent ? ' ' : plain ? 'X' : walls[random() % sizeof walls];
    SCOPED_TRACE("grid:\n" + text_of(grid));
    const Reference ref = reference_solve(grid);

    std::string first_result;
    for (size_t limit : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
      std::string text = text_of(grid);
      const auto result = solve_maze(text.data(), grid.size(), grid[0].size(), limit);
      if (!ref.entrance_found) {
        EXPECT_EQ(result.status, SolveStatus::no_opening);
      } else if (!ref.exit_found) {
        EXPECT_EQ(result.status, SolveStatus::no_way_out);
      } else {
        ASSERT_EQ(result.status, SolveStatus::solved);
        EXPECT_EQ(result.length, static_cast<size_t>(ref.distance + 1));
        EXPECT_TRUE(is_route(grid, lines_of(text), ref));
        EXPECT_EQ(lines_of(text)[ref.exit.r][ref.exit.c], '.') << "not the nearest, first exit";
      }
      if (result.status != SolveStatus::solved) {
        EXPECT_EQ(text, text_of(grid)) << "changed though not solved";
      }
      if (limit == 0) first_result = text;
      EXPECT_EQ(text, first_result) << "ring of " << limit;

      // Recorded: the same search, and its record, in room for every space.
      std::string recorded = text_of(grid);
      const size_t spaces = static_cast<size_t>(std::count(recorded.begin(), recorded.end(), ' '));
      std::vector<size_t> cells(spaces), layers(spaces + 2);
      SearchLog log{cells.data(), layers.data(), 0, 0};
      const auto again = solve_maze_recording(recorded.data(), grid.size(), grid[0].size(), log, limit);
      EXPECT_EQ(again.status, result.status);
      EXPECT_EQ(again.length, result.length);
      EXPECT_EQ(recorded, text);
      if (result.status == SolveStatus::solved) {
        EXPECT_TRUE(records_layers(grid, ref, log)) << "ring of " << limit;
      }
    }
    solved += ref.exit_found;
    no_way_out += ref.entrance_found && !ref.exit_found;
    no_opening += !ref.entrance_found;
  }
  // The grids did cover every outcome.
  EXPECT_GT(solved, 500);
  EXPECT_GT(no_way_out, 100);
  EXPECT_GT(no_opening, 100);
}

// An open field entered at the middle of its top wall: the search's layers
// grow by two cells a step and reach 4097 cells, so the ring of cell
// indices outgrows its first 4096 slots after it has wrapped round. The
// one shortest route runs straight down to the door in the bottom wall.
TEST(MazeSolver, FrontierBeyondTheFirstRingKeepsEveryCell) {
  const size_t rows = 2052, cols = 4101, door = 2050;
  std::vector<std::string> grid(rows, "X" + std::string(cols - 2, ' ') + "X");
  grid.front() = grid.back() = std::string(cols, 'X');
  grid.front()[door] = grid.back()[door] = ' ';
  std::string text = text_of(grid);
  const auto result = solve_maze(text.data(), rows, cols);
  ASSERT_EQ(result.status, SolveStatus::solved);
  EXPECT_EQ(result.length, rows);
  for (auto& line : grid) line[door] = '.';
  EXPECT_TRUE(text == text_of(grid));
}

// Each allocation of the search failed in turn, with a ring of one cell so
// that the frontier waits outside it: the search gives up, leaves the text
// as it was and keeps no block, until no failure is left to make.
TEST(MazeSolver, FailingEachAllocationLeavesTheTextAsItWas) {
  for (const std::string& maze : {std::string("X XXX\nX   X\nX X X\nX   X\nXXX X\n"),
                                  std::string("X XX\x01\nX   X\nX X X\nX   X\nXXX X\n")}) {
    SCOPED_TRACE(maze);
    int n = 1;
    for (;; ++n) {
      std::string text = maze;
      const long live = alloc_live_blocks();
      alloc_fail_nth(n);
      const auto result = solve_maze(text.data(), 5, 5, 1);
      const bool failed = !alloc_fail_pending();
      alloc_fail_off();
      EXPECT_EQ(alloc_live_blocks(), live);
      if (!failed) {
        EXPECT_EQ(result.status, SolveStatus::solved);
        break;
      }
      EXPECT_EQ(result.status, SolveStatus::out_of_memory) << "allocation " << n;
      EXPECT_EQ(text, maze) << "allocation " << n;
    }
    EXPECT_GT(n, 2);  // the ring and the waiting cells' bits, and the marks where kept apart
  }
}

TEST(MazeSolve, FindsTheOneRouteThroughGeneratedMazes) {
  for (const char* algorithm : {"backtracker", "sidewinder"}) {
    for (const char* size : {"3 3", "21 41", "101 99", "201 301"}) {
      for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string(algorithm) + " " + size + ", seed " + seed);
        const std::string rows = std::string(size).substr(0, std::string(size).find(' '));
        const std::string cols = std::string(size).substr(rows.size() + 1);
        const std::string maze =
            run(MAZE_GENERATE_PATH, {"--seed", seed, "--algorithm", algorithm, rows, cols}).out;
        etudes::test::RunOptions piped;
        piped.input = maze;
        auto result = run(MAZE_SOLVE_PATH, {}, piped);
        EXPECT_EQ(result.err, "");
        ASSERT_EQ(result.status, 0);
        const Reference ref = reference_solve(lines_of(maze));
        ASSERT_TRUE(ref.exit_found);
        EXPECT_EQ(ref.exit.r, std::stoi(rows) - 1);  // the only other opening
        EXPECT_TRUE(is_route(lines_of(maze), lines_of(result.out), ref));
        EXPECT_EQ(run(MAZE_SOLVE_PATH, {"--length", "-"}, piped).out,
                  std::to_string(ref.distance + 1) + "\n");
      }
    }
  }
}

TEST(MazeSolve, HandMadeMazes) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;  // empty: no way through
    std::string err;
  } cases[] = {
      {"a loop: the shorter way round",
       "X XXXXXXX\n"
       "X       X\n"
       "X XXXXX X\n"
       "X X   X X\n"
       "X X X X X\n"
       "X   X   X\n"
       "XXXXXXX X\n",
       "X.XXXXXXX\n"
       "X.......X\n"
       "X XXXXX.X\n"
       "X X   X.X\n"
       "X X X X.X\n"
       "X   X  .X\n"
       "XXXXXXX.X\n",
       ""},
      {"two ways of one length: walking back, up comes before left",
       "X XXXXX\n"
       "X     X\n"
       "X XXX X\n"
       "X     X\n"
       "XXXXX X\n",
       "X.XXXXX\n"
       "X.....X\n"
       "X XXX.X\n"
       "X    .X\n"
       "XXXXX.X\n",
       ""},
      {"several exits: the nearest, in the right column",
       "XXX XXXXX\n"
       "X       X\n"
       "X XXXXX  \n"
       "X       X\n"
       "XXXXXX XX\n",
       "XXX.XXXXX\n"
       "X  .....X\n"
       "X XXXXX..\n"
       "X       X\n"
       "XXXXXX XX\n",
       ""},
      {"exits equally near: the first in reading order",
       "XX XX\n"
       "     \n"
       "XXXXX\n",
       "XX.XX\n"
       "...  \n"
       "XXXXX\n",
       ""},
      {"an exit in the top row beside the entrance", "X  X\nX XX\nXXXX\n", "X..X\nX XX\nXXXX\n", ""},
      {"one line", "  X\n", "..X\n", ""},
      {"one column: every cell is on the border", " \n \n \n", ".\n.\n \n", ""},
      {"bytes other than spaces are walls", "# #\n\r \r\n\x01 \x7f\n", "#.#\n\r.\r\n\x01.\x7f\n", ""},
      {"a wall of bytes 4, the first that is no mark of the search",
       "X " + std::string(14, '\x04') + "X\nX " + std::string(14, '\x04') + "X\n",
       "X." + std::string(14, '\x04') + "X\nX." + std::string(14, '\x04') + "X\n", ""},
      {"no exit", "XX XX\nX   X\nXXXXX\n", "", "maze_solve: cannot solve standard input: no way out\n"},
      {"an exit that cannot be reached", "X XXX\nX X  \nXXXXX\n", "",
       "maze_solve: cannot solve standard input: no way out\n"},
      {"a single cell", " \n", "", "maze_solve: cannot solve standard input: no way out\n"},
      {"no entrance", "XXXXX\n    X\nXXXXX\n", "",
       "maze_solve: cannot solve standard input: no opening in the top row\n"},
      {"a tab is not a space", "X\tX\nX X\n", "",
       "maze_solve: cannot solve standard input: no opening in the top row\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    etudes::test::RunOptions piped;
    piped.input = c.in;
    auto result = run(MAZE_SOLVE_PATH, {}, piped);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.out.empty() ? 1 : 0);
    if (c.out.empty()) continue;
    // The same from the reference, and the length alone.
    const Reference ref = reference_solve(lines_of(c.in));
    EXPECT_TRUE(is_route(lines_of(c.in), lines_of(result.out), ref));
    EXPECT_EQ(run(MAZE_SOLVE_PATH, {"--length"}, piped).out, std::to_string(ref.distance + 1) + "\n");
  }
}

TEST(MazeSolve, TheExampleMazes) {
  struct {
    const char* file;
    const char* err;  // empty: solved
  } cases[] = {
      {"backtracker_41x81.txt", ""},
      {"sidewinder_21x41.txt", ""},
      {"maze_21x41.txt", ""},
      {"maze_51x51.txt", ""},
      {"maze_201x201.txt", ""},
      // Made with one opening only, to be queried and mirrored.
      {"example.txt", "no way out"},
      {"branch.txt", "no way out"},
      {"tall.txt", "no way out"},
      {"corridor.txt", "no opening in the top row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = mazes + "/" + c.file;
    auto result = run(MAZE_SOLVE_PATH, {path});
    if (*c.err == '\0') {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
      EXPECT_TRUE(is_route(lines_of(read_file(path)), lines_of(result.out),
                           reference_solve(lines_of(read_file(path)))));
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "maze_solve: cannot solve '" + path + "': " + c.err + "\n");
      EXPECT_EQ(result.status, 1);
    }
  }
}

TEST(MazeSolve, BadInput) {
  TempDir dir;
  write_file(dir.file("ragged"), "X X\nX  X\n");
  const std::string hint =
      "\nUsage: maze_solve [--length] [IN [OUT]]\nTry 'maze_solve --help' for more information.\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    std::string err;
    int status;
  } cases[] = {
      {"an empty file", {}, "", "maze_solve: cannot load standard input: empty file\n", 1},
      {"an empty first line", {}, "\nXX\n", "maze_solve: cannot load standard input: line 1 is empty\n", 1},
      {"an empty line",
       {"-"},
       "X X\nX X\n\nX X\n",
       "maze_solve: cannot load standard input: line 3 is empty\n",
       1},
      {"a longer line",
       {},
       "X X\nX X\nX  X\n",
       "maze_solve: cannot load standard input: line 3 has 4 cells, line 1 has 3\n",
       1},
      {"a shorter line",
       {},
       "X X\nX\nX\n",
       "maze_solve: cannot load standard input: line 2 has 1 cell, line 1 has 3\n",
       1},
      {"no newline at the end",
       {},
       "X X\nX X",
       "maze_solve: cannot load standard input: line 2 does not end with a newline\n",
       1},
      {"a ragged file",
       {dir.file("ragged")},
       "",
       "maze_solve: cannot load '" + dir.file("ragged") + "': line 2 has 4 cells, line 1 has 3\n",
       1},
      {"a missing file",
       {dir.file("nope")},
       "",
       "maze_solve: cannot open '" + dir.file("nope") + "': No such file or directory\n",
       1},
      {"a directory", {dir.path()}, "", "maze_solve: cannot open '" + dir.path() + "': Is a directory\n", 1},
      {"an unreadable file",
       {"/proc/self/mem"},
       "",
       "maze_solve: cannot read '/proc/self/mem': Input/output error\n",
       1},
      {"an extra operand", {"in", "out", "more"}, "", "maze_solve: extra operand 'more'" + hint, 2},
      {"OUT a directory: known before IN is read",
       {dir.file("nope"), dir.path()},
       "",
       "maze_solve: cannot write '" + dir.path() + "': Is a directory\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    etudes::test::RunOptions piped;
    piped.input = c.in;
    auto result = run(MAZE_SOLVE_PATH, c.args, piped);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(MazeSolve, WritesOutWholeOrNotAtAll) {
  TempDir dir;
  const std::string maze = "X XXX\nX   X\nXXX X\n", solved = "X.XXX\nX...X\nXXX.X\n";
  write_file(dir.file("in"), maze);
  write_file(dir.file("out"), "old\n");
  auto result = run(MAZE_SOLVE_PATH, {dir.file("in"), dir.file("out")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(dir.file("out")), solved);
  result = run(MAZE_SOLVE_PATH, {"--length", dir.file("in"), dir.file("length")});
  EXPECT_EQ(read_file(dir.file("length")), "5\n");

  // A maze solved in place.
  result = run(MAZE_SOLVE_PATH, {dir.file("in"), dir.file("in")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir.file("in")), solved);

  // No way out: OUT untouched, no new file.
  write_file(dir.file("blocked"), "X XXX\nX   X\nXXXXX\n");
  write_file(dir.file("out"), "old\n");
  for (const char* out : {"out", "new"}) {
    SCOPED_TRACE(out);
    result = run(MAZE_SOLVE_PATH, {dir.file("blocked"), dir.file(out)});
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_EQ(read_file(dir.file("out")), "old\n");
  std::vector<std::string> names = names_in(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"blocked", "in", "length", "out"}));  // no "new", no temporary file

  // OUT made a directory while the maze is still on its way through a
  // FIFO: the final rename fails, which is reported, and the temporary
  // file goes. (maze_solve runs beside this thread rather than behind a
  // shell, so that a run wrapper such as valgrind checks it and no shell.)
  TempDir late;
  ASSERT_EQ(mkfifo(late.file("in").c_str(), 0600), 0);
  auto solving = std::async(std::launch::async, [&] {
    return run(MAZE_SOLVE_PATH, {late.file("in"), late.file("out")});
  });
  auto temporary_made = [&] {
    for (const std::string& name : names_in(late.path()))
      if (name.rfind("out.", 0) == 0) return true;
    return false;
  };
  for (int i = 0; i < 3000 && !temporary_made(); ++i) usleep(10000);
  EXPECT_TRUE(temporary_made());
  EXPECT_EQ(mkdir(late.file("out").c_str(), 0700), 0);
  write_file(late.file("in"), "X XXX\nX   X\nXXX X\n");
  result = solving.get();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "maze_solve: cannot write '" + late.file("out") + "': Is a directory\n");
  names = names_in(late.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in", "out"}));
}

}  // namespace
