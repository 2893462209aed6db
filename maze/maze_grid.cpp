// The maze grid: allocation, loading from and writing to maze text files,
// and enlargement by mirroring with a passage carved through the seam.
#include "maze_grid.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "maze_io.h"

static_assert(sizeof(long) == 8, "etudes assumes the LP64 model: long is 64 bits");

using etudes::maze::clamp_to_int;
using etudes::maze::rewind_stream;
using etudes::maze::StreamLock;
using etudes::maze::write_buffer_size;

namespace {

constexpr char wall = 'X';
constexpr char path = ' ';

// Asks the kernel to back the 2 MiB-aligned interior of a big cell block
// with huge pages: a grid is touched once from end to end, and a fault per
// 4 KiB page costs more than filling it. Only a hint; failure is harmless.
void advise_huge_pages(char* block, size_t size) {
  constexpr uintptr_t huge = uintptr_t{1} << 21;
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(huge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The rows of a maze text file as the reader takes it: its newlines, plus a
// last line without one. -1 when the stream cannot be rewound or read.
long count_rows(FILE* fptr) {
  if (!rewind_stream(fptr)) return -1;
  long rows = 0;
  int last = '\n';
  int c;
  while ((c = getc_unlocked(fptr)) != EOF) {
    rows += (c == '\n');
    last = c;
  }
  if (last != '\n') ++rows;
  return ferror(fptr) ? -1 : rows;
}

// Width of the first line, read from the start of the stream.
long first_line_width(FILE* fptr) {
  long cols = 0;
  int c;
  while ((c = getc_unlocked(fptr)) != EOF && c != '\n') ++cols;
  return cols;
}

// The number of rows a well-formed file of this width would have, judged
// by the size of the file behind the stream; 0 when that cannot be told.
long rows_if_well_formed(FILE* fptr, long width) {
  struct stat info;
  int fd = fileno(fptr);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  if (info.st_size % (width + 1) != 0) return 0;
  return info.st_size / (width + 1);
}

// Fills the grid from a stream that holds exactly nrow lines of exactly
// ncol cells each; false at the first byte that says otherwise.
bool read_well_formed(FILE* fptr, const Maze* maze) {
  for (int i = 0; i < maze->nrow; ++i) {
    char* cell = maze->maze_array[i];
    char* end = cell + maze->ncol;
    for (; cell != end; ++cell) {
      int c = getc_unlocked(fptr);
      if (c == '\n' || c == EOF) return false;
      *cell = static_cast<char>(c);
    }
    if (getc_unlocked(fptr) != '\n') return false;
  }
  return getc_unlocked(fptr) == EOF;
}

// Reads one line into `row`: at most `ncol` cells are kept, the rest of a
// longer line is dropped and a shorter line is padded with walls. Returns
// false when the stream ended before any byte of the line.
bool read_row(FILE* fptr, char* row, int ncol) {
  int j = 0;
  int c = 0;
  while (j < ncol && (c = getc_unlocked(fptr)) != EOF && c != '\n') row[j++] = static_cast<char>(c);
  if (j < ncol) {
    memset(row + j, wall, static_cast<size_t>(ncol - j));
    return !(c == EOF && j == 0);
  }
  while ((c = getc_unlocked(fptr)) != EOF && c != '\n') {
  }
  return true;
}

// Copies n bytes of `from` to `to` in reverse order, eight at a time
// where it can: a row's mirror half is its left half reversed.
void reverse_copy(char* to, const char* from, size_t n) {
  while (n >= 8) {
    uint64_t word;
    memcpy(&word, from + n - 8, 8);
    word = __builtin_bswap64(word);
    memcpy(to, &word, 8);
    to += 8;
    n -= 8;
  }
  while (n > 0) *to++ = from[--n];
}

// A carving walk along the middle row from the seam column in direction
// step (+1 or -1): it clears the next cell while the cells above and below
// the current one and the next one are all walls, and stops at the first
// or last column.
void carve_walk(const Maze* grid, int middle_row, int seam, int step) {
  const char* above = grid->maze_array[middle_row - 1];
  char* middle = grid->maze_array[middle_row];
  const char* below = grid->maze_array[middle_row + 1];
  int col = seam;
  for (;;) {
    int next = col + step;
    if (next < 0 || next >= grid->ncol) return;
    if (above[col] != wall || below[col] != wall || middle[next] != wall) return;
    col = next;
    middle[col] = path;
  }
}

}  // namespace

extern "C" Maze* Allocate_maze_space(int nrow, int ncol) {
  if (nrow < 1 || ncol < 1) return nullptr;
  Maze* maze = static_cast<Maze*>(malloc(sizeof(Maze)));
  if (maze == nullptr) return nullptr;
  maze->maze_array = static_cast<char**>(malloc(static_cast<size_t>(nrow) * sizeof(char*)));
  if (maze->maze_array == nullptr) {
    free(maze);
    return nullptr;
  }
  char* cells = static_cast<char*>(malloc(static_cast<size_t>(nrow) * static_cast<size_t>(ncol)));
  if (cells == nullptr) {
    free(maze->maze_array);
    free(maze);
    return nullptr;
  }
  advise_huge_pages(cells, static_cast<size_t>(nrow) * static_cast<size_t>(ncol));
  for (int i = 0; i < nrow; ++i)
    maze->maze_array[i] = cells + static_cast<size_t>(i) * static_cast<size_t>(ncol);
  maze->nrow = nrow;
  maze->ncol = ncol;
  return maze;
}

extern "C" void Deallocate_maze_space(Maze* maze) {
  if (maze == nullptr) return;
  free(maze->maze_array[0]);
  free(maze->maze_array);
  free(maze);
}

extern "C" Maze* Read_maze_from_2Dfile(FILE* fptr) {
  StreamLock lock(fptr);
  // A file whose size fits its first line's width is most likely well
  // formed: read it in one pass, checking every line on the way, instead
  // of counting its lines first. Anything else, or a file that fails the
  // check, is counted and read in full by the general path below.
  if (!rewind_stream(fptr)) return nullptr;
  const long width = first_line_width(fptr);
  if (width < 1 || width > INT_MAX || ferror(fptr)) return nullptr;
  const long guess = rows_if_well_formed(fptr, width);
  if (guess > 0 && guess <= INT_MAX) {
    Maze* maze = Allocate_maze_space(static_cast<int>(guess), static_cast<int>(width));
    if (maze == nullptr) return nullptr;
    if (rewind_stream(fptr) && read_well_formed(fptr, maze)) return maze;
    Deallocate_maze_space(maze);
    if (ferror(fptr)) return nullptr;
  }

  // The width is known already; count the rows, then fill them.
  const long rows = count_rows(fptr);
  if (rows < 1 || rows > INT_MAX) return nullptr;
  Maze* maze = Allocate_maze_space(static_cast<int>(rows), static_cast<int>(width));
  if (maze == nullptr) return nullptr;
  if (!rewind_stream(fptr)) {
    Deallocate_maze_space(maze);
    return nullptr;
  }
  int i = 0;
  while (i < maze->nrow && read_row(fptr, maze->maze_array[i], maze->ncol)) ++i;
  // Rows the stream no longer holds (it shrank since it was counted) are walls.
  for (; i < maze->nrow; ++i) memset(maze->maze_array[i], wall, static_cast<size_t>(maze->ncol));
  if (ferror(fptr)) {
    Deallocate_maze_space(maze);
    return nullptr;
  }
  // Leave the stream at its end even if it grew since it was counted.
  while (getc_unlocked(fptr) != EOF) {
  }
  return maze;
}

extern "C" int Write_maze_to_2Dfile(const char* filename, const Maze* maze) {
  FILE* out = fopen(filename, "w");
  if (out == nullptr) return -1;
  const long total = static_cast<long>(maze->nrow) * (static_cast<long>(maze->ncol) + 1);
  // Without the big buffer the stream falls back on its own.
  char* buffer =
      total >= static_cast<long>(write_buffer_size) ? static_cast<char*>(malloc(write_buffer_size)) : nullptr;
  if (buffer != nullptr) setvbuf(out, buffer, _IOFBF, write_buffer_size);
  bool ok = true;
  {
    StreamLock lock(out);
    const size_t ncol = static_cast<size_t>(maze->ncol);
    for (int i = 0; i < maze->nrow && ok; ++i)
      ok = fwrite_unlocked(maze->maze_array[i], 1, ncol, out) == ncol && putc_unlocked('\n', out) != EOF;
  }
  if (fclose(out) != 0) ok = false;
  free(buffer);
  return ok ? clamp_to_int(total) : -1;
}

extern "C" Maze* Expand_maze_row(const Maze* maze) {
  const long nrow = 2L * maze->nrow - 1;
  if (nrow > INT_MAX) return nullptr;
  Maze* grid = Allocate_maze_space(static_cast<int>(nrow), maze->ncol);
  if (grid == nullptr) return nullptr;
  const size_t ncol = static_cast<size_t>(maze->ncol);
  for (int i = 0; i < maze->nrow; ++i) {
    memcpy(grid->maze_array[i], maze->maze_array[i], ncol);
    memcpy(grid->maze_array[nrow - 1 - i], maze->maze_array[i], ncol);
  }
  return grid;
}

extern "C" Maze* Expand_maze_column(const Maze* maze) {
  const long ncol = 2L * maze->ncol - 1;
  if (ncol > INT_MAX) return nullptr;
  Maze* grid = Allocate_maze_space(maze->nrow, static_cast<int>(ncol));
  if (grid == nullptr) return nullptr;
  const int half = maze->ncol;
  for (int i = 0; i < maze->nrow; ++i) {
    const char* from = maze->maze_array[i];
    char* to = grid->maze_array[i];
    memcpy(to, from, static_cast<size_t>(half));
    // The mirror: column half - 1 + k holds source column half - 1 - k.
    reverse_copy(to + half, from, static_cast<size_t>(half - 1));
  }

  const int seam = grid->ncol / 2;        // half - 1
  const int middle_row = grid->nrow / 2;  // the lower one of an even count
  printf("col = %d\n", seam);
  printf("row = %d\n", middle_row);
  grid->maze_array[middle_row][seam] = path;
  if (grid->nrow >= 3) {  // the walks look at the rows above and below
    carve_walk(grid, middle_row, seam, +1);
    carve_walk(grid, middle_row, seam, -1);
  }
  return grid;
}
