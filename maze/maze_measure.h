// The form of a maze text held in memory: its lines and cells, the first
// bad line, and what to say of it. Apart from maze_text's reading of files,
// so that the WebAssembly engine checks a maze as maze_solve does without
// the toolkit's input and output. Internal to the maze programs (and the
// engine): never part of a module library, never installed.
#ifndef ETUDES_MAZE_MAZE_MEASURE_H
#define ETUDES_MAZE_MAZE_MEASURE_H

#include <stddef.h>

#include <string>
#include <string_view>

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

// What is wrong with a text of that shape, as the programs put it after
// "cannot load FILE: ": "empty file", "line 3 is empty", "line 3 has 4
// cells, line 1 has 5", "line 3 does not end with a newline". Empty when
// the fault is none.
std::string describe_text_fault(const TextShape& shape);

// "cannot load FILE: " and the fault: what the programs say of a maze text
// of a bad form, FILE as their messages name it ("'maze.txt'", "standard
// input").
std::string load_failure(std::string_view file, const TextShape& shape);

}  // namespace etudes::maze

#endif
