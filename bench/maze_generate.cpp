// maze_generate ROWS COLUMNS [SEED]
// Writes a maze text file of ROWS lines of COLUMNS cells to standard output:
// a perfect maze made by the sidewinder algorithm, whose rooms sit at odd
// rows and columns, with one opening in the top row. The same arguments
// always give the same bytes. Needs only one row of state, so it writes a
// 10,000 x 10,000 maze in about a second.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

namespace {

// splitmix64: small, fast and fully determined by its seed.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  long below(long n) { return static_cast<long>(next() % static_cast<uint64_t>(n)); }
};

bool put_row(const std::vector<char>& row) {
  return fwrite(row.data(), 1, row.size(), stdout) == row.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    fputs("usage: maze_generate ROWS COLUMNS [SEED]\n", stderr);
    return 2;
  }
  const long rows = strtol(argv[1], nullptr, 10);
  const long cols = strtol(argv[2], nullptr, 10);
  if (rows < 3 || cols < 3 || rows > 1000000 || cols > 1000000) {
    fputs("maze_generate: ROWS and COLUMNS must lie between 3 and 1000000\n", stderr);
    return 2;
  }
  Random rng{argc == 4 ? strtoull(argv[3], nullptr, 10) : 1};
  const long height = (rows - 1) / 2;  // rooms per column
  const long width = (cols - 1) / 2;   // rooms per row

  std::vector<char> wall_row(static_cast<size_t>(cols) + 1, 'X');
  wall_row.back() = '\n';
  std::vector<char> above(wall_row);  // the wall row above the current rooms
  std::vector<char> rooms(wall_row);  // the row of rooms
  bool ok = true;

  for (long y = 0; y < height && ok; ++y) {
    above.assign(wall_row.begin(), wall_row.end());
    rooms.assign(wall_row.begin(), wall_row.end());
    if (y == 0) above[static_cast<size_t>(2 * rng.below(width) + 1)] = ' ';  // the opening
    long run_start = 0;
    for (long x = 0; x < width; ++x) {
      rooms[static_cast<size_t>(2 * x + 1)] = ' ';
      bool last = x == width - 1;
      if (y == 0) {  // the top row of rooms is one corridor
        if (!last) rooms[static_cast<size_t>(2 * x + 2)] = ' ';
        continue;
      }
      if (!last && rng.next() % 2 == 0) {
        rooms[static_cast<size_t>(2 * x + 2)] = ' ';
      } else {
        long k = run_start + rng.below(x - run_start + 1);
        above[static_cast<size_t>(2 * k + 1)] = ' ';
        run_start = x + 1;
      }
    }
    ok = put_row(above) && put_row(rooms);
  }
  for (long r = 2 * height; r < rows && ok; ++r) ok = put_row(wall_row);
  if (!ok || fflush(stdout) != 0) {
    fputs("maze_generate: cannot write standard output\n", stderr);
    return 1;
  }
  return 0;
}
