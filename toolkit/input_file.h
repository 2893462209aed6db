// Reading a program's input: a file that is reread must be a regular file;
// a file read once from start to end may be standard input or a pipe.
#ifndef ETUDES_TOOLKIT_INPUT_FILE_H
#define ETUDES_TOOLKIT_INPUT_FILE_H

#include <stddef.h>
#include <stdio.h>

#include "program.h"

namespace etudes::toolkit {

// Opens `path` for reading, as fopen(path, "r") would, but only a regular
// file: readers that rewind would give wrong answers on a pipe, a FIFO or a
// terminal, and a device may never end. The file is opened without
// waiting, so that a FIFO without a writer is refused at once. On failure
// prints one line, "NAME: cannot open 'PATH': reason" or "NAME: cannot
// read 'PATH': not a regular file", and returns null.
FILE* open_regular_file(const Program& p, const char* path);

// An input read whole into memory.
class InputBytes {
 public:
  InputBytes() = default;
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // Reads the file `path` ("-": standard input) whole. `prepare`, if given,
  // is called on each block before it is filled (to advise the kernel on
  // it). On failure prints one line, "NAME: cannot open NAMED: reason",
  // "NAME: cannot read NAMED: reason" or "NAME: cannot load NAMED: out of
  // memory" (NAMED as quoted() gives it), and returns false.
  bool read(const Program& p, const char* path, void (*prepare)(void* block, size_t size) = nullptr);

  char* data() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  char* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace etudes::toolkit

#endif
