// Links maze_grid from C++: builds a grid by hand and mirrors it sideways.
#include <cstdio>
#include <cstring>

#include "maze_grid.h"

int main() {
  Maze* maze = Allocate_maze_space(3, 5);
  if (maze == nullptr) return 1;
  std::memcpy(maze->maze_array[0], "XX XXX   XXXXXX", 15);  // the rows share one block
  Maze* wide = Expand_maze_column(maze);                    // prints col = 4, row = 1
  bool ok = wide != nullptr && wide->ncol == 9 && std::memcmp(wide->maze_array[1], "X       X", 9) == 0;
  Deallocate_maze_space(wide);
  Deallocate_maze_space(maze);
  if (!ok) return 1;
  std::printf("maze_grid: 3 x 5 mirrored to 3 x 9\n");
  return 0;
}
