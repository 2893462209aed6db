// maze_query MAZE_FILE ONE_LINE_FILE ROW COLUMN
// Puts the five scanning questions to a maze text file in a fixed order,
// prints one line per answer and writes the maze's one-line file.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "input_file.h"
#include "maze_scan.h"
#include "options.h"
#include "output_file.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;
using toolkit::fail;
using toolkit::Program;

constexpr Program program = {"maze_query", "MAZE_FILE ONE_LINE_FILE ROW COLUMN",
                             "Print the dimensions, the top opening, the number of path cells and the\n"
                             "cell at ROW, COLUMN (counted from 1) of the maze text file MAZE_FILE, one\n"
                             "line each, and write its cells without the newlines to ONE_LINE_FILE\n"
                             "('-' or /dev/stdout: standard output, after the lines before).\n"
                             "Operands after the fourth are ignored.\n"
                             "\n"
                             "      --help     display this help and exit\n"
                             "      --version  output version information and exit\n"};

// Like atoi (leading blanks, an optional sign, the digits up to the first
// other character, 0 without digits), but a value beyond the range of int
// stops at INT_MIN or INT_MAX instead of being undefined.
int to_int(const char* text) {
  long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Represent_maze_in_one_line on the name that write_by_name_here hands it.
long one_line_into(const char* name, void* maze) {
  return Represent_maze_in_one_line(name, static_cast<FILE*>(maze));
}

// Writes the one-line file and gives line 5's number. A name that stands
// for standard output or an open descriptor ("-", /dev/stdout, /dev/fd/N)
// is written through it, after the lines printed so far: opened again by
// name, a file behind it would be emptied (`>> log`), and "-" would be a
// file of that name. Any other name is created, or emptied, and written by
// the module. -1, as the module gives it, for a descriptor that was not
// open when the program started, one that is the maze file itself, or a
// failed write.
int write_one_line(const char* path, FILE* fptr) {
  if (!toolkit::names_descriptor(path)) return Represent_maze_in_one_line(path, fptr);
  toolkit::OutputFile out;
  if (!out.open(path)) return -1;
  struct stat output, maze;
  if (fstat(out.descriptor(), &output) == 0 && fstat(fileno(fptr), &maze) == 0 &&
      output.st_dev == maze.st_dev && output.st_ino == maze.st_ino)
    return -1;
  const long written = out.write_by_name_here(one_line_into, fptr);
  if (written < 0 || !out.commit()) return -1;
  return static_cast<int>(written);
}

// The four operands stand in a fixed order, and those after the fourth are
// ignored: the first operand ends the options.
int run(int argc, char** argv) {
  const int first = toolkit::parse_options(program, argc, argv, toolkit::Operands::after_options);
  if (argc - first < 4) toolkit::usage_error(program, "missing operand");
  char** operand = argv + first;
  const int row = to_int(operand[2]);
  const int col = to_int(operand[3]);
  // (A file-size limit makes writing the one-line file fail, and line 5
  // show -1, instead of killing the program: SIGXFSZ is ignored.)
  FILE* fptr = toolkit::open_regular_file(program, operand[0]);
  if (fptr == nullptr) return 1;

  // A larger stream buffer: each query reads the whole file, and fewer,
  // bigger reads cost less than one read call per 4 KiB.
  static char buffer[1 << 20];
  setvbuf(fptr, buffer, _IOFBF, sizeof buffer);

  // No query clears the error indicator, so a failed read stays visible;
  // its reason is taken right after the query that met it, before a later
  // call (a print, the one-line file's open) can change errno.
  int read_error = 0;
  auto ask = [&](auto query) {
    errno = 0;
    auto answer = query();
    if (read_error == 0 && ferror(fptr)) read_error = errno != 0 ? errno : EIO;
    return answer;
  };
  int nrow, ncol;
  ask([&] {
    Find_maze_dimensions(fptr, &nrow, &ncol);
    return 0;
  });
  printf("total row, column = %d %d\n", nrow, ncol);
  printf("top open location = %d\n", ask([&] { return Find_opening_location(fptr); }));
  printf("total path number = %d\n", ask([&] { return Count_path_locations(fptr); }));
  printf("return type = %c\n", ask([&] { return Get_location_type(fptr, row, col); }));
  printf("total written number = %d\n", ask([&] { return write_one_line(operand[1], fptr); }));

  fclose(fptr);
  if (read_error != 0) return toolkit::fail_file(program, "cannot read", operand[0], read_error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
