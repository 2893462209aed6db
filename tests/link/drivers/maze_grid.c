/* Links maze_grid from C: loads the example maze and mirrors it downwards. */
#include <stdio.h>
#include <string.h>

#include "maze_grid.h"

int main(void) {
  FILE* f = tmpfile();
  Maze *maze, *tall;
  int ok;
  if (f == NULL) return 1;
  fputs("XX XX\nX   X\nXXXXX\n", f);
  maze = Read_maze_from_2Dfile(f);
  fclose(f);
  if (maze == NULL) return 1;
  tall = Expand_maze_row(maze);
  ok = tall != NULL && tall->nrow == 5 && tall->ncol == 5 && memcmp(tall->maze_array[4], "XX XX", 5) == 0;
  Deallocate_maze_space(tall);
  Deallocate_maze_space(maze);
  if (!ok) return 1;
  printf("maze_grid: 3 x 5 mirrored to 5 x 5\n");
  return 0;
}
