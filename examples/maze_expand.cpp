// maze_expand rows|columns IN OUT
// Reads the maze text file IN into a grid, doubles it downwards (rows) or to
// the right with a passage carved through the seam (columns, which prints
// the carving's column and row), and writes the result to OUT ("-":
// standard output, after those lines).
//
// OUT is written only after reading and expanding succeeded, and a regular
// file is never written in place: the maze goes to a temporary file next to
// OUT, which is renamed to OUT once it is complete. A failure at any step
// leaves no new OUT behind (an OUT that existed before keeps its content).
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "input_file.h"
#include "maze_grid.h"
#include "options.h"
#include "output_file.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;
using toolkit::OutputFile;
using toolkit::Program;

constexpr Program program = {"maze_expand", "rows|columns IN OUT",
                             "Read the maze text file IN, double it downwards about its last row (rows)\n"
                             "or to the right about its last column with a passage carved through the\n"
                             "seam (columns, which prints the seam cell's column and row), and write the\n"
                             "result to OUT ('-': standard output). OUT is replaced only once complete.\n"
                             "\n"
                             "      --help     display this help and exit\n"
                             "      --version  output version information and exit\n"};

int fail(const char* what, const char* path, int error) {
  return toolkit::fail_file(program, what, path, error);
}

// The largest count of rows (or columns) whose mirror, 2n - 1, fits in an
// int, the type of a grid's dimensions.
constexpr long max_source_size = INT_MAX / 2 + 1;

int too_big(const char* path, bool rows) {
  return toolkit::fail(program, "cannot expand '%s': the result would be %s than INT_MAX (%d) %s", path,
                       rows ? "taller" : "wider", INT_MAX, rows ? "rows" : "columns");
}

// The number of bytes before the first newline of `in`, read from its
// start in blocks; a count past `limit` stops at limit + 1. -1 with errno
// when reading fails. Leaves `in` wherever the count stopped.
long first_line_width(FILE* in, long limit) {
  char block[1 << 16];
  long width = 0;
  while (width <= limit) {
    size_t n = fread(block, 1, sizeof block, in);
    if (const void* newline = memchr(block, '\n', n)) {
      return width + (static_cast<const char*>(newline) - block);
    }
    width += static_cast<long>(n);
    if (n < sizeof block) return ferror(in) ? -1 : width;
  }
  return limit + 1;
}

// Writes the grid as a maze text file to `out`, one line per row; -1 with
// errno when a write fails, else 0.
int write_rows(FILE* out, const Maze* maze) {
  const size_t ncol = static_cast<size_t>(maze->ncol);
  for (int i = 0; i < maze->nrow; ++i)
    if (fwrite(maze->maze_array[i], 1, ncol, out) != ncol || putc('\n', out) == EOF) return -1;
  return 0;
}

int run(int argc, char** argv) {
  const int first = toolkit::parse_options(program, argc, argv);
  if (argc - first < 3) toolkit::usage_error(program, "missing operand");
  if (argc - first > 3) toolkit::usage_error(program, "extra operand '%s'", argv[first + 3]);
  const char* mode = argv[first];
  if (strcmp(mode, "rows") != 0 && strcmp(mode, "columns") != 0)
    toolkit::usage_error(program, "invalid mode '%s': rows or columns", mode);
  const bool rows = strcmp(mode, "rows") == 0;
  const char* in_path = argv[first + 1];
  const char* out_path = argv[first + 2];

  FILE* in = toolkit::open_regular_file(program, in_path);
  if (in == nullptr) return 1;
  // A larger stream buffer: the reader passes over the whole file twice.
  static char buffer[1 << 20];
  setvbuf(in, buffer, _IOFBF, sizeof buffer);

  // The first line's width tells an empty file or first line, which the
  // reader refuses, from memory running out; and a width whose mirror
  // would have more than INT_MAX columns is refused before a possibly
  // huge maze is loaded.
  const long width_limit = rows ? INT_MAX : max_source_size;
  const long width = first_line_width(in, width_limit);
  if (width < 0) {
    const int error = errno;
    fclose(in);
    return fail("cannot read", in_path, error);
  }
  if (width == 0) {
    struct stat info;
    const bool empty = fstat(fileno(in), &info) == 0 && info.st_size == 0;
    fclose(in);
    return toolkit::fail(program, "cannot load '%s': not a maze (%s)", in_path,
                         empty ? "empty file" : "empty first line");
  }
  if (width > width_limit) {
    fclose(in);
    if (!rows) return too_big(in_path, false);
    return toolkit::fail(program, "cannot load '%s': its first line is longer than INT_MAX (%d) cells",
                         in_path, INT_MAX);
  }

  // Make sure OUT can be written before anything is read or printed.
  OutputFile out;
  if (!out.open(out_path)) {
    const int error = errno;
    fclose(in);
    errno = error;
    return toolkit::output_failed(program, out, out_path);
  }

  errno = 0;
  Maze* source = Read_maze_from_2Dfile(in);
  const int read_error = errno;
  const bool read_failed = ferror(in) != 0;
  fclose(in);
  if (source == nullptr) {
    if (read_failed) return fail("cannot read", in_path, read_error != 0 ? read_error : EIO);
    return toolkit::fail(program, "cannot load '%s': out of memory", in_path);
  }
  // The rows are known only now; the columns are checked again in case the
  // file grew since its first line was measured.
  if ((rows ? source->nrow : source->ncol) > max_source_size) {
    Deallocate_maze_space(source);
    return too_big(in_path, rows);
  }
  Maze* result = rows ? Expand_maze_row(source) : Expand_maze_column(source);
  Deallocate_maze_space(source);
  if (result == nullptr) {
    return toolkit::fail(program, "cannot expand '%s': out of memory", in_path);
  }
  if (toolkit::check_stdout(program) != 0) {
    Deallocate_maze_space(result);
    return 1;
  }

  // A file is written by the grid module; standard output or a descriptor,
  // which has no name to open, by the same rows written here.
  FILE* stream = out.name() == nullptr ? out.stream() : nullptr;
  const int written = out.name() != nullptr ? Write_maze_to_2Dfile(out.name(), result)
                      : stream != nullptr   ? write_rows(stream, result)
                                            : -1;
  const int write_error = errno;
  Deallocate_maze_space(result);
  if (written >= 0 && out.commit()) return 0;
  if (written < 0) errno = write_error;
  return toolkit::output_failed(program, out, out_path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
