// A maze text file held whole in memory, checked for its form, for the
// programs that read a maze once from start to end (maze_solve,
// maze_render): standard input and pipes are fine, as nothing is reread.
// Internal to the maze programs: compiled into them, never into a module
// library, never installed.
#ifndef ETUDES_MAZE_MAZE_TEXT_H
#define ETUDES_MAZE_MAZE_TEXT_H

#include <stddef.h>

#include "input_file.h"
#include "maze_measure.h"
#include "program.h"

namespace etudes::maze {

class MazeText {
 public:
  // Reads the maze text file `path` ("-": standard input) whole and checks
  // its form. On failure prints one line, "PROGRAM: cannot open 'PATH':
  // reason", "PROGRAM: cannot read ...", or "PROGRAM: cannot load 'PATH':
  // line 3 has 4 cells, line 1 has 5" (and the like), and returns false.
  bool load(const toolkit::Program& p, const char* path);

  // rows() lines of cols() cells, each followed by its newline.
  char* bytes() const { return input_.data(); }
  size_t size() const { return input_.size(); }
  size_t rows() const { return shape_.rows; }
  size_t cols() const { return shape_.cols; }

 private:
  toolkit::InputBytes input_;
  TextShape shape_;
};

}  // namespace etudes::maze

#endif
