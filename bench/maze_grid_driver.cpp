// maze_grid_driver copy|rows|columns IN OUT
// Benchmark driver for maze_grid: reads IN into a grid, optionally expands
// it, and writes the result to OUT.
#include <stdio.h>
#include <string.h>

#include "maze_grid.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage: maze_grid_driver copy|rows|columns IN OUT\n", stderr);
    return 2;
  }
  FILE* in = fopen(argv[2], "r");
  if (in == nullptr) {
    perror(argv[2]);
    return 1;
  }
  static char buffer[1 << 20];
  setvbuf(in, buffer, _IOFBF, sizeof buffer);
  Maze* maze = Read_maze_from_2Dfile(in);
  fclose(in);
  if (maze == nullptr) {
    fputs("maze_grid_driver: cannot load the maze\n", stderr);
    return 1;
  }
  Maze* result = maze;
  if (strcmp(argv[1], "rows") == 0) result = Expand_maze_row(maze);
  if (strcmp(argv[1], "columns") == 0) result = Expand_maze_column(maze);
  if (result != maze) Deallocate_maze_space(maze);
  if (result == nullptr) return 1;
  int written = Write_maze_to_2Dfile(argv[3], result);
  Deallocate_maze_space(result);
  return written < 0 ? 1 : 0;
}
