// A maze text file read whole into memory and checked for its form.
#include "maze_text.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "huge_pages.h"

namespace etudes::maze {

namespace {

// Closes a descriptor the reader opened itself (never standard input).
class Descriptor {
 public:
  explicit Descriptor(int fd, bool own) : fd_(fd), own_(own) {}
  ~Descriptor() {
    if (own_ && fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
  bool own_;
};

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

std::string quoted(const char* path) {
  if (strcmp(path, "-") == 0) return "standard input";
  return std::string("'") + path + "'";
}

MazeText::~MazeText() { free(bytes_); }

bool MazeText::load(const char* program, const char* path) {
  const std::string name = quoted(path);
  const bool from_stdin = strcmp(path, "-") == 0;
  Descriptor fd(from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_CLOEXEC), !from_stdin);
  struct stat info;
  int error = 0;
  if (fd.get() < 0 || fstat(fd.get(), &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    fprintf(stderr, "%s: cannot open %s: %s\n", program, name.c_str(), strerror(error));
    return false;
  }

  // A regular file is read into a block of its size (plus the byte that
  // lets the last read see the end); anything else into a block that
  // doubles as it fills.
  size_t capacity = size_t{1} << 16;
  if (S_ISREG(info.st_mode) && info.st_size > 0 && static_cast<unsigned long>(info.st_size) < SIZE_MAX / 2)
    capacity = static_cast<size_t>(info.st_size) + 1;
  for (;;) {
    if (bytes_ == nullptr || size_ == capacity) {
      if (bytes_ != nullptr) capacity = capacity <= SIZE_MAX / 2 ? capacity * 2 : 0;
      char* grown = capacity != 0 ? static_cast<char*>(realloc(bytes_, capacity)) : nullptr;
      if (grown == nullptr) {
        fprintf(stderr, "%s: cannot load %s: out of memory\n", program, name.c_str());
        return false;
      }
      bytes_ = grown;
      // maze_solve walks the text at random.
      advise_huge_pages(bytes_, capacity);
    }
    size_t want = capacity - size_;
    if (want > (size_t{1} << 30)) want = size_t{1} << 30;
    const ssize_t n = read(fd.get(), bytes_ + size_, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      fprintf(stderr, "%s: cannot read %s: %s\n", program, name.c_str(), strerror(errno));
      return false;
    }
    if (n == 0) break;
    size_ += static_cast<size_t>(n);
  }

  shape_ = measure_maze_text(bytes_, size_);
  switch (shape_.fault) {
    case TextFault::none:
      return true;
    case TextFault::empty_file:
      fprintf(stderr, "%s: cannot load %s: empty file\n", program, name.c_str());
      break;
    case TextFault::empty_line:
      fprintf(stderr, "%s: cannot load %s: line %zu is empty\n", program, name.c_str(), shape_.line);
      break;
    case TextFault::uneven_line:
      fprintf(stderr, "%s: cannot load %s: line %zu has %zu %s, line 1 has %zu\n", program, name.c_str(),
              shape_.line, shape_.cells, cells_word(shape_.cells), shape_.cols);
      break;
    case TextFault::no_final_newline:
      fprintf(stderr, "%s: cannot load %s: line %zu does not end with a newline\n", program, name.c_str(),
              shape_.line);
      break;
  }
  return false;
}

}  // namespace etudes::maze
