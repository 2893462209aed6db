// Scanning queries on a maze text file: each one a single sequential pass
// over the caller's stream, one byte at a time through the stream's buffer.
#include "maze_scan.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "maze_io.h"

static_assert(sizeof(long) == 8, "etudes assumes the LP64 model: long is 64 bits");

using etudes::maze::clamp_to_int;
using etudes::maze::rewind_stream;
using etudes::maze::StreamLock;
using etudes::maze::write_buffer_size;

namespace {

// True when `stream` reads the file described by `info` (same device and
// inode). A stream without a file descriptor is no file.
bool reads_file(FILE* stream, const struct stat& info) {
  struct stat own;
  int fd = fileno(stream);
  return fd >= 0 && fstat(fd, &own) == 0 && own.st_dev == info.st_dev && own.st_ino == info.st_ino;
}

// Reads the first byte of a rewound stream and puts it back: false when
// reading fails (a write-only stream, /proc/self/mem), true at an empty end.
bool can_read(FILE* stream) {
  int c = getc_unlocked(stream);
  if (c == EOF) return !ferror(stream);
  return ungetc(c, stream) != EOF;
}

// Opens the one-line file as fopen(filename, "w+") would, except that the
// file is emptied only once it is known not to be the input itself (by its
// own name, a hard link or a symbolic link): emptying it would destroy the
// maze before it is read. Null, with nothing changed, when the file cannot
// be opened or is the input.
FILE* open_one_line_file(const char* filename, FILE* input) {
  int fd = open(filename, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  FILE* out = nullptr;
  if (fstat(fd, &info) == 0 && !reads_file(input, info)) out = fdopen(fd, "w+");
  if (out == nullptr) {
    close(fd);
    return nullptr;
  }
  // Devices and pipes have nothing to empty, as with O_TRUNC.
  if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    fclose(out);
    return nullptr;
  }
  return out;
}

}  // namespace

extern "C" void Find_maze_dimensions(FILE* fptr, int* nrow, int* ncol) {
  *ncol = 0;
  *nrow = 0;
  StreamLock lock(fptr);
  long lines = 0;
  long cells = 0;       // cells of the line being read
  long last_cells = 0;  // cells of the last line ended by a newline
  int c;
  while ((c = getc_unlocked(fptr)) != EOF) {
    if (c == '\n') {
      ++lines;
      last_cells = cells;
      cells = 0;
    } else {
      ++cells;
    }
  }
  if (cells > 0) {  // a last line without its newline still counts
    ++lines;
    last_cells = cells;
  }
  *nrow = clamp_to_int(lines);
  *ncol = clamp_to_int(last_cells);
}

extern "C" int Find_opening_location(FILE* fptr) {
  StreamLock lock(fptr);
  if (!rewind_stream(fptr)) return 0;
  long column = 1;
  int c;
  while ((c = getc_unlocked(fptr)) != EOF && c != '\n') {
    if (c == ' ') return clamp_to_int(column);
    ++column;
  }
  return 0;
}

extern "C" int Count_path_locations(FILE* fptr) {
  StreamLock lock(fptr);
  if (!rewind_stream(fptr)) return 0;
  long paths = 0;
  int c;
  while ((c = getc_unlocked(fptr)) != EOF) paths += (c == ' ');
  return clamp_to_int(paths);
}

extern "C" char Get_location_type(FILE* fptr, int row, int col) {
  constexpr char end_of_file = static_cast<char>(EOF);
  StreamLock lock(fptr);
  if (!rewind_stream(fptr)) return end_of_file;
  long width = 0;
  int c;
  while ((c = getc_unlocked(fptr)) != EOF && c != '\n') ++width;

  // (row - 1) * (width + 1) + (col - 1), with every step checked.
  long offset;
  if (__builtin_mul_overflow(static_cast<long>(row) - 1, width + 1, &offset) ||
      __builtin_add_overflow(offset, static_cast<long>(col) - 1, &offset) || offset < 0)
    return end_of_file;
  if (fseek(fptr, offset, SEEK_SET) != 0) return end_of_file;
  return static_cast<char>(getc_unlocked(fptr));
}

extern "C" int Represent_maze_in_one_line(const char* filename, FILE* fptr) {
  StreamLock lock(fptr);
  // The input must rewind and yield its first byte before the output is
  // opened and emptied: a pipe or an unreadable stream would otherwise
  // cost the one-line file's old contents and give nothing in return.
  if (!rewind_stream(fptr) || !can_read(fptr)) return -1;
  FILE* out = open_one_line_file(filename, fptr);
  if (out == nullptr) {
    rewind_stream(fptr);
    return -1;
  }
  // The one-line file goes through a big buffer when one can be had.
  char* buffer = static_cast<char*>(malloc(write_buffer_size));
  if (buffer != nullptr) setvbuf(out, buffer, _IOFBF, write_buffer_size);
  bool ok = true;
  long written = 0;
  {
    StreamLock out_lock(out);
    int c;
    while ((c = getc_unlocked(fptr)) != EOF) {
      if (c == '\n') continue;
      if (putc_unlocked(c, out) == EOF) {
        ok = false;
        break;
      }
      ++written;
    }
    if (ferror(fptr)) ok = false;
  }
  if (fclose(out) != 0) ok = false;
  free(buffer);
  if (!ok) {
    rewind_stream(fptr);
    return -1;
  }
  return clamp_to_int(written);
}
