// maze_solve [--length] [IN [OUT]]
// Finds one shortest route from the opening in the top row of a maze text
// file to the nearest other opening in its border, and writes the maze
// with that route drawn in '.' (or, with --length, the route's number of
// cells). IN and OUT default to, and "-" names, the standard streams.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "cli.h"
#include "maze_solver.h"
#include "maze_text.h"
#include "output_file.h"

namespace {

using etudes::maze::fail;
using etudes::maze::MazeText;
using etudes::maze::OutputFile;
using etudes::maze::Program;
using etudes::maze::quoted;
using etudes::maze::SolveStatus;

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

}  // namespace

int main(int argc, char** argv) {
  bool length_only = false;
  const option options[] = {{"length", no_argument, nullptr, 'l'}, {nullptr, 0, nullptr, 0}};
  const int first = etudes::maze::parse_options(program, argc, argv, options, "",
                                                [&](int, const char*) { length_only = true; });
  if (argc - first > 2) etudes::maze::usage_error(program, "extra operand '%s'", argv[first + 2]);
  const char* in_path = first < argc ? argv[first] : "-";
  const char* out_path = first + 1 < argc ? argv[first + 1] : "-";
  etudes::maze::prepare_output_signals();

  // OUT is made ready first, so that a run that cannot write it stops
  // before any work; it is replaced only once complete.
  OutputFile out;
  if (!out.open(out_path)) return fail(program, "%s '%s': %s", out.failure(), out_path, strerror(errno));

  MazeText maze;
  if (!maze.load(program.name, in_path)) return 1;
  const auto result = etudes::maze::solve_maze(maze.bytes(), maze.rows(), maze.cols());
  const char* why = nullptr;
  switch (result.status) {
    case SolveStatus::solved:
      break;
    case SolveStatus::no_opening:
      why = "no opening in the top row";
      break;
    case SolveStatus::no_way_out:
      why = "no way out";
      break;
    case SolveStatus::out_of_memory:
      why = "out of memory";
      break;
  }
  if (why != nullptr) return fail(program, "cannot solve %s: %s", quoted(in_path).c_str(), why);

  const bool to_stdout = out.name() == nullptr;
  const bool written = length_only ? fprintf(out.stream(), "%zu\n", result.length) > 0
                                   : fwrite(maze.bytes(), 1, maze.size(), out.stream()) == maze.size();
  if (written && out.commit()) return 0;
  const int error = errno;
  if (to_stdout) return etudes::maze::stdout_failed(program, error);
  return fail(program, "cannot write '%s': %s", out_path, strerror(error));
}
