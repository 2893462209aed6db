// maze_expand rows|columns IN OUT
// Reads the maze text file IN into a grid, doubles it downwards (rows) or to
// the right with a passage carved through the seam (columns, which prints
// the carving's column and row), and writes the result to OUT.
//
// OUT is written only after reading and expanding succeeded, and a regular
// file is never written in place: the maze goes to a temporary file next to
// OUT, which is renamed to OUT once it is complete. A failure at any step
// leaves no new OUT behind (an OUT that existed before keeps its content).
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "maze_grid.h"
#include "output_file.h"

namespace {

using etudes::maze::OutputFile;
using etudes::maze::prepare_output_signals;

constexpr const char* usage = "usage: maze_expand rows|columns IN OUT\n";

int fail(const char* what, const char* path, int error) {
  fprintf(stderr, "maze_expand: %s '%s': %s\n", what, path, strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "rows") != 0 && strcmp(argv[1], "columns") != 0)) {
    fputs(usage, stderr);
    return 2;
  }
  const bool rows = strcmp(argv[1], "rows") == 0;
  const char* in_path = argv[2];
  const char* out_path = argv[3];
  prepare_output_signals();

  FILE* in = fopen(in_path, "r");
  if (in == nullptr) return fail("cannot open", in_path, errno);
  struct stat info;
  if (fstat(fileno(in), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(in);
    return fail("cannot open", in_path, EISDIR);
  }

  // A larger stream buffer: the reader passes over the whole file twice.
  static char buffer[1 << 20];
  setvbuf(in, buffer, _IOFBF, sizeof buffer);

  // Make sure OUT can be written before anything is read or printed.
  OutputFile out;
  if (!out.open(out_path)) {
    const int error = errno;
    fclose(in);
    return fail(out.failure(), out_path, error);
  }

  Maze* source = Read_maze_from_2Dfile(in);
  const bool read_failed = ferror(in) != 0;
  fclose(in);
  if (source == nullptr) {
    if (read_failed) {
      fprintf(stderr, "maze_expand: cannot read '%s'\n", in_path);
    } else {
      fprintf(stderr, "maze_expand: cannot load '%s': not a maze (empty first line) or out of memory\n",
              in_path);
    }
    return 1;
  }
  Maze* result = rows ? Expand_maze_row(source) : Expand_maze_column(source);
  Deallocate_maze_space(source);
  if (result == nullptr) {
    fputs("maze_expand: out of memory\n", stderr);
    return 1;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    Deallocate_maze_space(result);
    return fail("cannot write", "standard output", errno);
  }

  const int written = Write_maze_to_2Dfile(out.name(), result);
  const int write_error = errno;
  Deallocate_maze_space(result);
  if (written < 0) return fail("cannot write", out_path, write_error);
  if (!out.commit()) return fail("cannot write", out_path, errno);
  return 0;
}
