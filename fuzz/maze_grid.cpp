// Fuzzes maze_grid: arbitrary bytes are read into a grid, written, read
// again (the written file is well formed, so the grids must agree), and
// expanded both ways; the expansions are checked for their mirror shape.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "maze_grid.h"

namespace {

using fuzz::check;

const fuzz::ScratchFiles files("maze_grid");

Maze* read_path(const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");
  check(f != nullptr);
  Maze* maze = Read_maze_from_2Dfile(f);
  fclose(f);
  return maze;
}

bool same(const Maze* a, const Maze* b) {
  if (a->nrow != b->nrow || a->ncol != b->ncol) return false;
  for (int i = 0; i < a->nrow; ++i)
    if (memcmp(a->maze_array[i], b->maze_array[i], static_cast<size_t>(a->ncol)) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Expand_maze_column prints two lines per call.
  check(freopen("/dev/null", "w", stdout) != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  files.write_input(data, size);

  const char* bytes = reinterpret_cast<const char*>(data);
  const void* newline = memchr(bytes, '\n', size);
  const size_t first = newline ? static_cast<size_t>(static_cast<const char*>(newline) - bytes) : size;

  Maze* maze = read_path(files.in);
  if (maze == nullptr) {
    check(first == 0);  // only an empty first line is refused at these sizes
    return 0;
  }
  // The model: one row per line (a last line without its newline too),
  // each cut or padded with walls to the first line's width.
  check(static_cast<size_t>(maze->ncol) == first);
  {
    int i = 0;
    size_t start = 0;
    while (start < size) {
      const void* nl = memchr(bytes + start, '\n', size - start);
      size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - bytes) : size;
      check(i < maze->nrow);
      std::string row(bytes + start, std::min(end - start, first));
      row.resize(first, 'X');
      check(memcmp(maze->maze_array[i], row.data(), first) == 0);
      ++i;
      start = end + 1;
    }
    check(i == maze->nrow);
  }

  const int written = Write_maze_to_2Dfile(files.out.c_str(), maze);
  check(written == static_cast<long>(maze->nrow) * (maze->ncol + 1));
  Maze* again = read_path(files.out);
  check(again != nullptr && same(maze, again));
  Deallocate_maze_space(again);

  Maze* tall = Expand_maze_row(maze);
  check(tall != nullptr && tall->nrow == 2 * maze->nrow - 1 && tall->ncol == maze->ncol);
  for (int i = 0; i < maze->nrow; ++i)
    check(memcmp(tall->maze_array[i], maze->maze_array[i], static_cast<size_t>(maze->ncol)) == 0 &&
          memcmp(tall->maze_array[tall->nrow - 1 - i], maze->maze_array[i],
                 static_cast<size_t>(maze->ncol)) == 0);
  Deallocate_maze_space(tall);

  Maze* wide = Expand_maze_column(maze);
  check(wide != nullptr && wide->nrow == maze->nrow && wide->ncol == 2 * maze->ncol - 1);
  const int seam = maze->ncol - 1;
  const int middle = maze->nrow / 2;
  for (int i = 0; i < maze->nrow; ++i) {
    for (int j = 0; j < wide->ncol; ++j) {
      char expected = maze->maze_array[i][j <= seam ? j : 2 * seam - j];
      char got = wide->maze_array[i][j];
      // The seam cell of the middle row becomes a path whatever it held;
      // the walks only ever turn walls of that row into paths.
      const bool carvable = i == middle && (j == seam || expected == 'X');
      check(got == expected || (carvable && got == ' '));
    }
  }
  check(wide->maze_array[middle][seam] == ' ');
  Deallocate_maze_space(wide);
  Deallocate_maze_space(maze);
  return 0;
}
