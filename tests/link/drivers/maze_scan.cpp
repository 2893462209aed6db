// Links maze_scan from C++: asks the example maze its questions.
#include <cstdio>

#include "maze_scan.h"

int main() {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return 1;
  std::fputs("XX XX\nX   X\nXXXXX\n", f);
  std::rewind(f);
  int nrow = 0, ncol = 0;
  Find_maze_dimensions(f, &nrow, &ncol);
  bool ok = nrow == 3 && ncol == 5 && Count_path_locations(f) == 4 && Get_location_type(f, 3, 2) == 'X';
  std::fclose(f);
  if (!ok) return 1;
  std::printf("maze_scan: 3 x 5, 4 paths\n");
  return 0;
}
