// maze_query MAZE_FILE ONE_LINE_FILE ROW COLUMN
// Puts the five scanning questions to a maze text file in a fixed order,
// prints one line per answer and writes the maze's one-line file.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "input_file.h"
#include "maze_scan.h"

namespace {

constexpr const char* usage = "usage: maze_query MAZE_FILE ONE_LINE_FILE ROW COLUMN\n";

// Like atoi (leading blanks, an optional sign, the digits up to the first
// other character, 0 without digits), but a value beyond the range of int
// stops at INT_MIN or INT_MAX instead of being undefined.
int to_int(const char* text) {
  long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int stdout_failed(int error) {
  fprintf(stderr, "maze_query: cannot write to standard output: %s\n", strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fputs(usage, stderr);
    return 2;
  }
  const int row = to_int(argv[3]);
  const int col = to_int(argv[4]);
  // A file-size limit then makes writing the one-line file fail (line 5
  // shows -1) instead of killing the program.
  signal(SIGXFSZ, SIG_IGN);

  FILE* fptr = etudes::maze::open_maze_file("maze_query", argv[1]);
  if (fptr == nullptr) return 1;

  // A larger stream buffer: each query reads the whole file, and fewer,
  // bigger reads cost less than one read call per 4 KiB.
  static char buffer[1 << 20];
  setvbuf(fptr, buffer, _IOFBF, sizeof buffer);

  int nrow, ncol;
  Find_maze_dimensions(fptr, &nrow, &ncol);
  printf("total row, column = %d %d\n", nrow, ncol);
  printf("top open location = %d\n", Find_opening_location(fptr));
  printf("total path number = %d\n", Count_path_locations(fptr));
  printf("return type = %c\n", Get_location_type(fptr, row, col));
  printf("total written number = %d\n", Represent_maze_in_one_line(argv[2], fptr));

  // No query clears the error indicator, so a failed read shows here.
  const bool read_failed = ferror(fptr) != 0;
  fclose(fptr);
  if (read_failed) {
    fprintf(stderr, "maze_query: cannot read '%s'\n", argv[1]);
    return 1;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) return stdout_failed(errno);
  return 0;
}
