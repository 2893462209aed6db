/* Links maze_scan from C: asks the example maze its questions. */
#include <stdio.h>

#include "maze_scan.h"

int main(void) {
  FILE* f = tmpfile();
  int nrow, ncol, paths;
  if (f == NULL) return 1;
  fputs("XX XX\nX   X\nXXXXX\n", f);
  rewind(f);
  Find_maze_dimensions(f, &nrow, &ncol);
  paths = Count_path_locations(f);
  if (nrow != 3 || ncol != 5 || paths != 4 || Find_opening_location(f) != 3 ||
      Get_location_type(f, 2, 3) != ' ') {
    fclose(f);
    return 1;
  }
  fclose(f);
  printf("maze_scan: 3 x 5, 4 paths\n");
  return 0;
}
