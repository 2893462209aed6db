// maze_generate [--seed N] [--algorithm NAME] ROWS COLS [OUT]
// Writes a perfect maze as a maze text file of ROWS lines of COLS cells:
// walls all round but for one opening in the top row and one in the bottom
// row, a path cell at every odd line and odd column, and exactly one route
// between any two path cells. The same seed gives the same bytes
// everywhere. OUT defaults to, and "-" names, standard output.
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "huge_pages.h"
#include "operands.h"
#include "options.h"
#include "output_file.h"
#include "program.h"
#include "random.h"

namespace {

namespace toolkit = etudes::toolkit;
using etudes::maze::advise_huge_pages;
using etudes::maze::Random;
using toolkit::fail;
using toolkit::OutputFile;
using toolkit::Program;

constexpr Program program = {"maze_generate", "[--seed N] [--algorithm NAME] ROWS COLS [OUT]",
                             "Write a perfect maze of ROWS lines of COLS cells (odd whole numbers, at\n"
                             "least 3) to OUT, standard output by default or for '-': a wall 'X' all\n"
                             "round but for one opening in the top row and one in the bottom row, a\n"
                             "path cell (a space) at every odd line and odd column counted from 0, and\n"
                             "exactly one route between any two path cells.\n"
                             "\n"
                             "      --seed N          the seed, a whole number from 0 to 2^64 - 1; the\n"
                             "                          same seed gives the same maze (default: random)\n"
                             "      --algorithm NAME  backtracker (the default) or sidewinder;\n"
                             "                          'help' lists them\n"
                             "      --verbose         tell the seed on standard error, so that a maze\n"
                             "                          made with a random seed can be made again\n"
                             "      --help            display this help and exit\n"
                             "      --version         output version information and exit\n"};

struct Algorithm {
  const char* name;
  const char* summary;
};

constexpr Algorithm algorithms[] = {
    {"backtracker", "depth-first carving with an explicit stack: long, winding corridors (default)"},
    {"sidewinder", "row by row: runs carved east, each joined once to the row above"},
};

// The maze's size: the text's lines and cells, and the rooms, the path
// cells at odd lines and columns, one per 2 x 2 block.
struct Shape {
  size_t rows, cols;
  size_t stride;  // cols + 1: a line with its newline
  size_t size;    // rows * stride bytes of text
  size_t room_rows, room_cols;
};

// Draws from 0 to n - 1; a choice of one draws nothing.
size_t pick(Random& random, size_t n) { return n == 1 ? 0 : static_cast<size_t>(random.below(n)); }

// A line of COLS walls and its newline.
void fill_walls(char* line, const Shape& shape) {
  memset(line, 'X', shape.cols);
  line[shape.cols] = '\n';
}

// The backtracker's rooms: one byte each, in a grid with a frame of
// sentinel rooms around it that count as visited, so that no move needs a
// bounds check. A room is visited once it is not 0; it records the
// passages it opens to the east and to the south.
enum RoomBits : uint8_t { visited = 1, open_east = 2, open_south = 4 };

// The moves between rooms, in the order they are offered: up, left,
// right, down.
enum Direction : unsigned { up, left, right, down };

// The choice of a move: a random one of the 24 orders of the four
// directions, of which the first possible move is taken. By symmetry each
// possible move comes first in as many orders as any other, so the choice
// is uniform; and as the draw does not wait for the count of possible
// moves, it overlaps the reads that find them. first[order][set] is the
// first direction of `order` in `set` (bit d for direction d).
struct MoveTable {
  uint8_t first[24][16];
  constexpr MoveTable() : first() {
    unsigned order = 0;
    for (unsigned a = 0; a < 4; ++a)
      for (unsigned b = 0; b < 4; ++b)
        for (unsigned c = 0; c < 4; ++c) {
          if (a == b || a == c || b == c) continue;
          const unsigned sequence[4] = {a, b, c, 6 - a - b - c};
          for (unsigned set = 1; set < 16; ++set) {
            unsigned k = 0;
            while ((set >> sequence[k] & 1) == 0) ++k;
            first[order][set] = static_cast<uint8_t>(sequence[k]);
          }
          ++order;
        }
  }
};
constexpr MoveTable moves;

// The packed stack of the moves that led to the current room, two bits
// each: the deepest possible carve (every room in one path) costs a quarter
// byte per room.
class MoveStack {
 public:
  explicit MoveStack(size_t capacity) : bits_(static_cast<uint8_t*>(malloc(capacity / 4 + 1))) {}
  ~MoveStack() { free(bits_); }
  MoveStack(const MoveStack&) = delete;
  MoveStack& operator=(const MoveStack&) = delete;
  bool ok() const { return bits_ != nullptr; }
  bool empty() const { return depth_ == 0; }
  void push(unsigned d) {
    uint8_t& byte = bits_[depth_ / 4];
    const unsigned shift = (depth_ % 4) * 2;
    byte = static_cast<uint8_t>((byte & ~(3u << shift)) | (d << shift));
    ++depth_;
  }
  unsigned pop() {
    --depth_;
    return (bits_[depth_ / 4] >> ((depth_ % 4) * 2)) & 3u;
  }

 private:
  uint8_t* bits_;
  size_t depth_ = 0;
};

// Carves a perfect maze into the framed room grid `room` (frame rooms
// visited, the others 0), starting from the top row's room `first`: from
// the current room, move to a random unvisited neighbour, opening the wall
// between; with none left, step back along the stack. False when the stack
// cannot be allocated.
bool carve_backtracker(uint8_t* room, const Shape& shape, size_t first, Random& shared_random) {
  MoveStack stack(shape.room_rows * shape.room_cols);
  if (!stack.ok()) return false;
  const ptrdiff_t line = static_cast<ptrdiff_t>(shape.room_cols) + 2;
  const ptrdiff_t step[4] = {-line, -1, 1, line};
  // The passage a move opens is recorded by the room west of it or north
  // of it: the one it leaves (right, down) or the one it enters (up, left).
  constexpr uint8_t leaving[4] = {0, 0, open_east, open_south};
  constexpr uint8_t entering[4] = {visited | open_south, visited | open_east, visited, visited};
  // Speed: the generator works on a copy that can stay in registers
  // (through the reference its state went to memory at every draw), the
  // draw is inlined, a dead end steps back in a loop of its own, and the
  // rows two above and below are fetched ahead, as perf put most of the
  // time on the tests of the rows above and below. 10001 x 10001 into
  // /dev/null, runs alternated: 450 ms before, 375 without the prefetch,
  // 350 with it; the same bytes.
  Random random = shared_random;
  uint8_t* at = room + line + 1 + first;
  *at = visited;
  auto free_moves_at = [line](const uint8_t* r) {
    return unsigned{r[-line] == 0} | unsigned{r[-1] == 0} << 1 | unsigned{r[1] == 0} << 2 |
           unsigned{r[line] == 0} << 3;
  };
  // The address `offset` bytes from room r, made as a number: a prefetch
  // never reads, so it may name rows past the grid's ends, where a pointer
  // may not point.
  const auto beside = [](const uint8_t* r, ptrdiff_t offset) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(r) + static_cast<uintptr_t>(offset));
  };
  for (;;) {
    unsigned free_moves = free_moves_at(at);
    while (free_moves == 0) {
      if (stack.empty()) {
        shared_random = random;
        return true;
      }
      at -= step[stack.pop()];
      free_moves = free_moves_at(at);
    }
    // A move up or down next tests the row beyond: ask for it now.
    __builtin_prefetch(beside(at, -2 * line));
    __builtin_prefetch(beside(at, 2 * line));
    const unsigned d = moves.first[random.below(24)][free_moves];
    stack.push(d);
    *at |= leaving[d];
    at += step[d];
    *at = entering[d];
  }
}

// The bytes the backtracker asks for: the framed rooms, the move stack
// and two lines of text.
size_t backtracker_bytes(const Shape& shape) {
  return (shape.room_cols + 2) * (shape.room_rows + 2) + shape.room_rows * shape.room_cols / 4 + 1 +
         2 * shape.stride;
}

// Backtracker: the rooms in memory, a quarter of the text's size, carved,
// then written as text two lines at a time. Returns 0, or an errno value
// (ENOMEM for memory, else the write's).
int write_backtracker(FILE* out, const Shape& shape, size_t top, size_t bottom, Random& random) {
  const size_t line = shape.room_cols + 2;
  const size_t rooms_size = line * (shape.room_rows + 2);
  uint8_t* room = static_cast<uint8_t*>(calloc(rooms_size, 1));
  char* text = static_cast<char*>(malloc(2 * shape.stride));
  int error = 0;
  if (room == nullptr || text == nullptr) {
    error = ENOMEM;
  } else {
    advise_huge_pages(room, rooms_size);
    // The frame: the first and last lines, the first and last columns.
    memset(room, visited, line);
    memset(room + (shape.room_rows + 1) * line, visited, line);
    for (size_t y = 1; y <= shape.room_rows; ++y) room[y * line] = room[y * line + line - 1] = visited;
    if (!carve_backtracker(room, shape, top, random)) error = ENOMEM;
  }
  if (error == 0) {
    char* rooms_line = text;
    char* walls_line = text + shape.stride;
    bool ok = true;
    auto put = [&](const char* l) { ok = ok && fwrite(l, 1, shape.stride, out) == shape.stride; };
    fill_walls(walls_line, shape);
    walls_line[2 * top + 1] = ' ';
    put(walls_line);
    fill_walls(rooms_line, shape);
    for (size_t y = 1; y <= shape.room_rows && ok; ++y) {
      const uint8_t* r = room + y * line + 1;
      for (size_t x = 0; x < shape.room_cols; ++x) {
        rooms_line[2 * x + 1] = ' ';
        rooms_line[2 * x + 2] = (r[x] & open_east) != 0 ? ' ' : 'X';
        walls_line[2 * x + 1] = (r[x] & open_south) != 0 ? ' ' : 'X';
      }
      if (y == shape.room_rows) walls_line[2 * bottom + 1] = ' ';
      put(rooms_line);
      put(walls_line);
    }
    if (!ok) error = errno != 0 ? errno : EIO;
  }
  free(text);
  free(room);
  return error;
}

// Sidewinder: two lines at a time, so any size that the output takes
// needs only two lines of memory. The first row of rooms is one corridor;
// in every later row, each room either opens east (a coin toss; never the
// last) or closes its run, which then opens north from a random room of it.
int write_sidewinder(FILE* out, const Shape& shape, size_t top, size_t bottom, Random& random) {
  char* walls = static_cast<char*>(malloc(2 * shape.stride));
  if (walls == nullptr) return ENOMEM;
  char* rooms = walls + shape.stride;
  bool ok = true;
  auto put = [&](const char* line) { ok = ok && fwrite(line, 1, shape.stride, out) == shape.stride; };

  fill_walls(walls, shape);
  walls[2 * top + 1] = ' ';
  put(walls);
  for (size_t y = 0; y < shape.room_rows && ok; ++y) {
    fill_walls(rooms, shape);
    if (y == 0) {
      memset(rooms + 1, ' ', shape.cols - 2);
      put(rooms);
      continue;
    }
    fill_walls(walls, shape);
    size_t run_start = 0;
    for (size_t x = 0; x < shape.room_cols; ++x) {
      rooms[2 * x + 1] = ' ';
      if (x + 1 < shape.room_cols && random.below(2) == 0) {
        rooms[2 * x + 2] = ' ';
      } else {
        walls[2 * (run_start + pick(random, x - run_start + 1)) + 1] = ' ';
        run_start = x + 1;
      }
    }
    put(walls);
    put(rooms);
  }
  fill_walls(walls, shape);
  walls[2 * bottom + 1] = ' ';
  put(walls);
  const int error = errno;
  free(walls);
  return ok ? 0 : error;
}

// Checks that OUT, if it is a regular file, can take `size` more bytes at
// the place they will be written (after what an appended file already
// holds): the file-size limit (ulimit -f), the largest file its file
// system holds and the space left there. Otherwise prints why and returns
// false.
bool room_for(const OutputFile& out, const char* out_path, uint64_t size) {
  const int fd = out.descriptor();
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return true;
  const std::string where =
      out.is_standard_output() ? std::string("to standard output") : "'" + std::string(out_path) + "'";
  const uint64_t offset = out.write_offset();
  const uint64_t end = offset + size;
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && end > limit.rlim_cur) {
    if (offset == 0)
      fail(program, "cannot write %s: %s (the maze's %ju bytes pass the file-size limit of %ju bytes)",
           where.c_str(), strerror(EFBIG), static_cast<uintmax_t>(size),
           static_cast<uintmax_t>(limit.rlim_cur));
    else
      fail(
          program,
          "cannot write %s: %s (the maze's %ju bytes after the %ju already there pass the file-size limit of "
          "%ju bytes)",
          where.c_str(), strerror(EFBIG), static_cast<uintmax_t>(size), static_cast<uintmax_t>(offset),
          static_cast<uintmax_t>(limit.rlim_cur));
    return false;
  }
  const long bits = fpathconf(fd, _PC_FILESIZEBITS);
  if (bits > 1 && bits < 64 && end > (uint64_t{1} << (bits - 1)) - 1) {
    fail(program, "cannot write %s: %s (the maze's %ju bytes pass the largest file of its file system)",
         where.c_str(), strerror(EFBIG), static_cast<uintmax_t>(size));
    return false;
  }
  // Space is taken only past the file's present end.
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  const uint64_t more = end > file_size ? end - file_size : 0;
  struct statvfs fs;
  if (fstatvfs(fd, &fs) == 0 && fs.f_blocks > 0) {
    const uint64_t blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    const uint64_t free_bytes = blocks > UINT64_MAX / fs.f_frsize ? UINT64_MAX : blocks * fs.f_frsize;
    if (more > free_bytes) {
      fail(program, "cannot write %s: %s (the maze needs %ju bytes, %ju are free)", where.c_str(),
           strerror(ENOSPC), static_cast<uintmax_t>(more), static_cast<uintmax_t>(free_bytes));
      return false;
    }
  }
  return true;
}

int run(int argc, char** argv) {
  const char* seed_text = nullptr;
  const char* algorithm = algorithms[0].name;
  bool verbose = false;
  const option options[] = {{"seed", required_argument, nullptr, 's'},
                            {"algorithm", required_argument, nullptr, 'a'},
                            {"verbose", no_argument, nullptr, 'v'},
                            {nullptr, 0, nullptr, 0}};
  const int first = toolkit::parse_options(program, argc, argv, options, [&](int c, const char* arg) {
    if (c == 's') seed_text = arg;
    if (c == 'a') algorithm = arg;
    if (c == 'v') verbose = true;
  });

  if (strcmp(algorithm, "help") == 0) {
    for (const Algorithm& a : algorithms) printf("%-12s %s\n", a.name, a.summary);
    return toolkit::check_stdout(program);
  }
  bool sidewinder = false;
  if (strcmp(algorithm, "sidewinder") == 0) {
    sidewinder = true;
  } else if (strcmp(algorithm, "backtracker") != 0) {
    fail(program, "unknown algorithm '%s' (--algorithm help lists them)", algorithm);
    return 2;
  }
  uint64_t seed = 0;
  if (seed_text != nullptr && toolkit::parse_digits(seed_text, UINT64_MAX, seed) != toolkit::Digits::ok) {
    fail(program, "invalid seed '%s': a whole number from 0 to %ju is needed", seed_text,
         static_cast<uintmax_t>(UINT64_MAX));
    return 2;
  }

  if (argc - first < 2) toolkit::usage_error(program, "missing operand");
  if (argc - first > 3) toolkit::usage_error(program, "extra operand '%s'", argv[first + 3]);
  const char* rows_text = argv[first];
  const char* cols_text = argv[first + 1];
  const char* out_path = argc - first == 3 ? argv[first + 2] : "-";

  // ROWS and COLS: odd whole numbers of at least 3. One too large to
  // count still qualifies; its maze is refused below for its size.
  uint64_t dims[2] = {0, 0};
  bool too_large = false;
  const char* names[2] = {"ROWS", "COLS"};
  const char* texts[2] = {rows_text, cols_text};
  for (int k = 0; k < 2; ++k) {
    const toolkit::Digits read = toolkit::parse_digits(texts[k], UINT64_MAX, dims[k]);
    const bool whole = read != toolkit::Digits::not_digits;
    const bool overflow = read == toolkit::Digits::beyond_limit;
    const char last = whole ? texts[k][strlen(texts[k]) - 1] : '0';
    if (!whole || (last - '0') % 2 == 0 || (!overflow && dims[k] < 3)) {
      fail(program, "invalid %s '%s': an odd whole number of at least 3 is needed", names[k], texts[k]);
      return 2;
    }
    too_large = too_large || overflow;
  }
  Shape shape{};
  uint64_t size = 0;
  if (too_large || dims[1] == UINT64_MAX || __builtin_mul_overflow(dims[0], dims[1] + 1, &size) ||
      size > static_cast<uint64_t>(INT64_MAX)) {
    return fail(program,
                "cannot make a %s x %s maze: its text would pass %jd bytes, the largest possible file",
                rows_text, cols_text, static_cast<intmax_t>(INT64_MAX));
  }
  shape.rows = dims[0];
  shape.cols = dims[1];
  shape.stride = shape.cols + 1;
  shape.size = size;
  shape.room_rows = (shape.rows - 1) / 2;
  shape.room_cols = (shape.cols - 1) / 2;

  if (seed_text == nullptr && getrandom(&seed, sizeof seed, 0) != sizeof seed)
    return fail(program, "cannot get a random seed: %s", strerror(errno));
  Random random(seed);
  // The openings first, the same for both algorithms.
  const size_t top = pick(random, shape.room_cols);
  const size_t bottom = pick(random, shape.room_cols);

  OutputFile out;
  if (!out.open(out_path)) return toolkit::output_failed(program, out, out_path);
  if (!room_for(out, out_path, shape.size)) return 1;
  FILE* stream = out.stream();
  if (stream == nullptr) return toolkit::output_failed(program, out, out_path);
  // Told once everything is checked: the seed of a maze that is made.
  if (verbose) toolkit::report(program, "seed %ju", static_cast<uintmax_t>(seed));
  static char buffer[1 << 20];
  setvbuf(stream, buffer, _IOFBF, sizeof buffer);

  const int error = sidewinder ? write_sidewinder(stream, shape, top, bottom, random)
                               : write_backtracker(stream, shape, top, bottom, random);
  if (error == ENOMEM) {
    const size_t needed = sidewinder ? 2 * shape.stride : backtracker_bytes(shape);
    return fail(program, "cannot make a %s x %s maze: out of memory (it needs %zu bytes)", rows_text,
                cols_text, needed);
  }
  if (error == 0 && out.commit()) return 0;
  if (error != 0) errno = error;
  return toolkit::output_failed(program, out, out_path);
}

}  // namespace

int main(int argc, char** argv) { return etudes::toolkit::run_program(program, argc, argv, run); }
