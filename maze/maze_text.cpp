// A maze text file read whole into memory and checked for its form.
#include "maze_text.h"

#include <string.h>

#include <string>

#include "huge_pages.h"

namespace etudes::maze {

namespace {

const char* cells_word(size_t n) { return n == 1 ? "cell" : "cells"; }

}  // namespace

TextShape measure_maze_text(const char* bytes, size_t size) {
  TextShape shape;
  shape.line = 1;
  if (size == 0) {
    shape.fault = TextFault::empty_file;
    return shape;
  }
  // Line 1 sets the width; every other line must match it.
  size_t pos = 0;
  for (size_t line = 1; pos < size; ++line) {
    const char* start = bytes + pos;
    const char* newline = static_cast<const char*>(memchr(start, '\n', size - pos));
    const size_t cells = newline != nullptr ? static_cast<size_t>(newline - start) : size - pos;
    if (line == 1) shape.cols = cells;
    shape.line = line;
    shape.cells = cells;
    if (cells == 0) {
      shape.fault = TextFault::empty_line;
      return shape;
    }
    if (cells != shape.cols) {
      shape.fault = TextFault::uneven_line;
      return shape;
    }
    if (newline == nullptr) {
      shape.fault = TextFault::no_final_newline;
      return shape;
    }
    pos += cells + 1;
    shape.rows = line;
  }
  shape.line = 0;
  shape.cells = 0;
  return shape;
}

bool MazeText::load(const toolkit::Program& p, const char* path) {
  // maze_solve walks the text at random.
  if (!input_.read(p, path, advise_huge_pages)) return false;
  const std::string name = toolkit::quoted(path);
  shape_ = measure_maze_text(input_.data(), input_.size());
  switch (shape_.fault) {
    case TextFault::none:
      return true;
    case TextFault::empty_file:
      toolkit::report(p, "cannot load %s: empty file", name.c_str());
      break;
    case TextFault::empty_line:
      toolkit::report(p, "cannot load %s: line %zu is empty", name.c_str(), shape_.line);
      break;
    case TextFault::uneven_line:
      toolkit::report(p, "cannot load %s: line %zu has %zu %s, line 1 has %zu", name.c_str(), shape_.line,
                      shape_.cells, cells_word(shape_.cells), shape_.cols);
      break;
    case TextFault::no_final_newline:
      toolkit::report(p, "cannot load %s: line %zu does not end with a newline", name.c_str(), shape_.line);
      break;
  }
  return false;
}

}  // namespace etudes::maze
