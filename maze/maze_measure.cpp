// The form of a maze text held in memory.
#include "maze_measure.h"

#include <string.h>

#include <string>

namespace etudes::maze {

namespace {

const char* cells_word(size_t n) { return n == 1 ? "cell" : "cells"; }

std::string line_words(size_t line) { return "line " + std::to_string(line); }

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

std::string describe_text_fault(const TextShape& shape) {
  switch (shape.fault) {
    case TextFault::none:
      break;
    case TextFault::empty_file:
      return "empty file";
    case TextFault::empty_line:
      return line_words(shape.line) + " is empty";
    case TextFault::uneven_line:
      return line_words(shape.line) + " has " + std::to_string(shape.cells) + " " + cells_word(shape.cells) +
             ", line 1 has " + std::to_string(shape.cols);
    case TextFault::no_final_newline:
      return line_words(shape.line) + " does not end with a newline";
  }
  return {};
}

std::string load_failure(std::string_view file, const TextShape& shape) {
  return "cannot load " + std::string(file) + ": " + describe_text_fault(shape);
}

}  // namespace etudes::maze
