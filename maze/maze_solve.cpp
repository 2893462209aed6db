// maze_solve [--length] [IN [OUT]]
// Finds one shortest route from the opening in the top row of a maze text
// file to the nearest other opening in its border, and writes the maze
// with that route drawn in '.' (or, with --length, the route's number of
// cells). IN and OUT default to, and "-" names, the standard streams.
#include <stdio.h>

#include "maze_solver.h"
#include "maze_text.h"
#include "options.h"
#include "output_file.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;
using etudes::maze::MazeText;
using toolkit::fail;
using toolkit::OutputFile;
using toolkit::Program;
using toolkit::quoted;

constexpr Program program = {"maze_solve", "[--length] [IN [OUT]]",
                             "Find a shortest route through the maze text file IN, from the first space\n"
                             "of its top row to the nearest other space in its border, moving up, down,\n"
                             "left and right through spaces, and write the maze to OUT with every cell\n"
                             "of that route replaced by '.'. IN and OUT default to standard input and\n"
                             "output; '-' names them too.\n"
                             "\n"
                             "      --length   write only the number of cells on the route\n"
                             "      --help     display this help and exit\n"
                             "      --version  output version information and exit\n"};

int run(int argc, char** argv) {
  bool length_only = false;
  const option options[] = {{"length", no_argument, nullptr, 'l'}, {nullptr, 0, nullptr, 0}};
  const int first =
      toolkit::parse_options(program, argc, argv, options, [&](int, const char*) { length_only = true; });
  if (argc - first > 2) toolkit::usage_error(program, "extra operand '%s'", argv[first + 2]);
  const char* in_path = first < argc ? argv[first] : "-";
  const char* out_path = first + 1 < argc ? argv[first + 1] : "-";

  // OUT is made ready first, so that a run that cannot write it stops
  // before any work; it is replaced only once complete.
  OutputFile out;
  if (!out.open(out_path)) return toolkit::output_failed(program, out, out_path);

  MazeText maze;
  if (!maze.load(program, in_path)) return 1;
  const auto result = etudes::maze::solve_maze(maze.bytes(), maze.rows(), maze.cols());
  const char* why = etudes::maze::describe_solve_failure(result.status);
  if (why != nullptr) return fail(program, etudes::maze::solve_failure_format, quoted(in_path).c_str(), why);

  FILE* stream = out.stream();
  const bool written =
      stream != nullptr && (length_only ? fprintf(stream, "%zu\n", result.length) > 0
                                        : fwrite(maze.bytes(), 1, maze.size(), stream) == maze.size());
  if (written && out.commit()) return 0;
  return toolkit::output_failed(program, out, out_path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
