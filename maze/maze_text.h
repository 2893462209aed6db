// A maze text file held whole in memory, checked for its form, for the
// programs that read a maze once from start to end (maze_solve,
// maze_render): standard input and pipes are fine, as nothing is reread.
// Internal to the maze programs: compiled into them, never into a module
// library, never installed.
#ifndef ETUDES_MAZE_MAZE_TEXT_H
#define ETUDES_MAZE_MAZE_TEXT_H

#include <stddef.h>

#include "input_file.h"
#include "program.h"

namespace etudes::maze {

// What is wrong with a maze text, if anything. Every line must hold the
// same number of cells, at least one, and end with a newline.
enum class TextFault {
  none,
  empty_file,
  empty_line,       // line `line` has no cell
  uneven_line,      // line `line` has `cells` cells, not `cols` as line 1
  no_final_newline  // the last line, `line`, does not end with a newline
};

struct TextShape {
  size_t rows = 0;  // lines; valid when fault is none
  size_t cols = 0;  // cells of line 1
  TextFault fault = TextFault::none;
  size_t line = 0;   // the first bad line, counted from 1
  size_t cells = 0;  // its cells, for uneven_line
};

// Measures `size` bytes of maze text and finds its first bad line.
TextShape measure_maze_text(const char* bytes, size_t size);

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
