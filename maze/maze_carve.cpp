// The carving of maze_generate's mazes, and its operands.
#include "maze_carve.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "huge_pages.h"
#include "operands.h"
#include "random.h"

namespace etudes::maze {

namespace {

using std::uint64_t;
using std::uint8_t;

// Draws from 0 to n - 1; a choice of one draws nothing. Inlined, so that
// the sidewinder's generator stays in registers: called, it went through
// memory at every draw, 5% of the time of 10001 x 10001.
[[gnu::always_inline]] inline uint64_t pick(Random& random, uint64_t n) {
  return n == 1 ? 0 : random.below(n);
}

// Whether a block of n bytes can be asked for at all here.
bool fits_memory(uint64_t n) { return n <= SIZE_MAX; }

// A line of COLS walls and its newline.
void fill_walls(char* line, std::size_t cols) {
  std::memset(line, 'X', cols);
  line[cols] = '\n';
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
  explicit MoveStack(uint64_t capacity)
      : bits_(fits_memory(capacity / 4 + 1) ? static_cast<uint8_t*>(std::malloc(capacity / 4 + 1))
                                            : nullptr) {}
  ~MoveStack() { std::free(bits_); }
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
  // Below the room count, whose quarter was allocated: it fits size_t.
  std::size_t depth_ = 0;
};

// Carves a perfect maze into the framed room grid `room` (frame rooms
// visited, the others 0), starting from the top row's room `first`: from
// the current room, move to a random unvisited neighbour, opening the wall
// between; with none left, step back along the stack. False when the stack
// cannot be allocated. The grid is allocated, so its offsets fit ptrdiff_t.
bool carve_backtracker(uint8_t* room, const MazeShape& shape, std::size_t first, Random& shared_random) {
  MoveStack stack(shape.room_rows * shape.room_cols);
  if (!stack.ok()) return false;
  const std::ptrdiff_t line = static_cast<std::ptrdiff_t>(shape.room_cols) + 2;
  const std::ptrdiff_t step[4] = {-line, -1, 1, line};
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
  const auto beside = [](const uint8_t* r, std::ptrdiff_t offset) {
    return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(r) +
                                         static_cast<std::uintptr_t>(offset));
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

// A block from malloc, freed on every way out.
struct Block {
  explicit Block(void* p) : bytes(static_cast<char*>(p)) {}
  ~Block() { std::free(bytes); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char* bytes;
};

// Backtracker: the rooms in memory, a quarter of the text's size, carved,
// then put as text two lines at a time.
CarveStatus carve_backtracker_text(const MazeShape& shape, std::size_t top, std::size_t bottom,
                                   Random& random, LineSink put) {
  const uint64_t rooms_bytes = (shape.room_cols + 2) * (shape.room_rows + 2);
  if (!fits_memory(rooms_bytes) || !fits_memory(2 * shape.stride)) return CarveStatus::out_of_memory;
  const std::size_t line = static_cast<std::size_t>(shape.room_cols) + 2;
  const std::size_t rooms_size = static_cast<std::size_t>(rooms_bytes);
  const std::size_t room_rows = static_cast<std::size_t>(shape.room_rows);
  const std::size_t room_cols = static_cast<std::size_t>(shape.room_cols);
  const std::size_t stride = static_cast<std::size_t>(shape.stride);
  const Block rooms(std::calloc(rooms_size, 1));
  const Block text(std::malloc(2 * stride));
  if (rooms.bytes == nullptr || text.bytes == nullptr) return CarveStatus::out_of_memory;
  uint8_t* room = reinterpret_cast<uint8_t*>(rooms.bytes);
  advise_huge_pages(room, rooms_size);
  // The frame: the first and last lines, the first and last columns.
  std::memset(room, visited, line);
  std::memset(room + (room_rows + 1) * line, visited, line);
  for (std::size_t y = 1; y <= room_rows; ++y) room[y * line] = room[y * line + line - 1] = visited;
  if (!carve_backtracker(room, shape, top, random)) return CarveStatus::out_of_memory;

  char* rooms_line = text.bytes;
  char* walls_line = text.bytes + stride;
  const std::size_t cols = stride - 1;
  fill_walls(walls_line, cols);
  walls_line[2 * top + 1] = ' ';
  if (!put(walls_line, stride)) return CarveStatus::stopped;
  fill_walls(rooms_line, cols);
  for (std::size_t y = 1; y <= room_rows; ++y) {
    const uint8_t* r = room + y * line + 1;
    for (std::size_t x = 0; x < room_cols; ++x) {
      rooms_line[2 * x + 1] = ' ';
      rooms_line[2 * x + 2] = (r[x] & open_east) != 0 ? ' ' : 'X';
      walls_line[2 * x + 1] = (r[x] & open_south) != 0 ? ' ' : 'X';
    }
    if (y == room_rows) walls_line[2 * bottom + 1] = ' ';
    if (!put(rooms_line, stride) || !put(walls_line, stride)) return CarveStatus::stopped;
  }
  return CarveStatus::done;
}

// Sidewinder: two lines at a time, so any size that the output takes
// needs only two lines of memory. The first row of rooms is one corridor;
// in every later row, each room either opens east (a coin toss; never the
// last) or closes its run, which then opens north from a random room of it.
CarveStatus carve_sidewinder_text(const MazeShape& shape, std::size_t top, std::size_t bottom, Random& random,
                                  LineSink put) {
  if (!fits_memory(2 * shape.stride)) return CarveStatus::out_of_memory;
  const std::size_t stride = static_cast<std::size_t>(shape.stride);
  const std::size_t cols = stride - 1;
  const Block lines(std::malloc(2 * stride));
  if (lines.bytes == nullptr) return CarveStatus::out_of_memory;
  char* walls = lines.bytes;
  char* rooms = walls + stride;

  fill_walls(walls, cols);
  walls[2 * top + 1] = ' ';
  if (!put(walls, stride)) return CarveStatus::stopped;
  for (uint64_t y = 0; y < shape.room_rows; ++y) {
    fill_walls(rooms, cols);
    if (y == 0) {
      std::memset(rooms + 1, ' ', cols - 2);
      if (!put(rooms, stride)) return CarveStatus::stopped;
      continue;
    }
    fill_walls(walls, cols);
    std::size_t run_start = 0;
    for (std::size_t x = 0; x < shape.room_cols; ++x) {
      rooms[2 * x + 1] = ' ';
      if (x + 1 < shape.room_cols && random.below(2) == 0) {
        rooms[2 * x + 2] = ' ';
      } else {
        walls[2 * (run_start + pick(random, x - run_start + 1)) + 1] = ' ';
        run_start = x + 1;
      }
    }
    if (!put(walls, stride) || !put(rooms, stride)) return CarveStatus::stopped;
  }
  fill_walls(walls, cols);
  walls[2 * bottom + 1] = ' ';
  return put(walls, stride) ? CarveStatus::done : CarveStatus::stopped;
}

}  // namespace

std::string read_carve_algorithm(std::string_view name, CarveAlgorithm& algorithm) {
  const CarveAlgorithmName* found = toolkit::find_named(carve_algorithms, name);
  if (found == nullptr) return "unknown algorithm '" + std::string(name) + "' (--algorithm help lists them)";
  algorithm = found->algorithm;
  return {};
}

std::string read_seed(std::string_view text, uint64_t& seed) {
  if (toolkit::parse_digits(text, UINT64_MAX, seed) == toolkit::Digits::ok) return {};
  return "invalid seed '" + std::string(text) + "': a whole number from 0 to " + std::to_string(UINT64_MAX) +
         " is needed";
}

ShapeReading read_maze_shape(std::string_view rows, std::string_view cols) {
  // Odd whole numbers of at least 3. One too large to count still
  // qualifies; its maze is refused below for its size.
  ShapeReading reading;
  uint64_t dims[2] = {0, 0};
  bool too_large = false;
  const char* names[2] = {"ROWS", "COLS"};
  const std::string_view texts[2] = {rows, cols};
  for (int k = 0; k < 2; ++k) {
    const toolkit::Digits read = toolkit::parse_digits(texts[k], UINT64_MAX, dims[k]);
    const bool whole = read != toolkit::Digits::not_digits;
    const bool overflow = read == toolkit::Digits::beyond_limit;
    const char last = whole ? texts[k].back() : '0';
    if (!whole || (last - '0') % 2 == 0 || (!overflow && dims[k] < 3)) {
      reading.verdict = ShapeVerdict::invalid;
      reading.message = "invalid " + std::string(names[k]) + " '" + std::string(texts[k]) +
                        "': an odd whole number of at least 3 is needed";
      return reading;
    }
    too_large = too_large || overflow;
  }
  uint64_t size = 0;
  if (too_large || dims[1] == UINT64_MAX || __builtin_mul_overflow(dims[0], dims[1] + 1, &size) ||
      size > static_cast<uint64_t>(INT64_MAX)) {
    reading.verdict = ShapeVerdict::too_large;
    reading.message = "cannot make a " + std::string(rows) + " x " + std::string(cols) +
                      " maze: its text would pass " + std::to_string(INT64_MAX) +
                      " bytes, the largest possible file";
    return reading;
  }
  MazeShape& shape = reading.shape;
  shape.rows = dims[0];
  shape.cols = dims[1];
  shape.stride = shape.cols + 1;
  shape.size = size;
  shape.room_rows = (shape.rows - 1) / 2;
  shape.room_cols = (shape.cols - 1) / 2;
  return reading;
}

uint64_t carve_bytes(const MazeShape& shape, CarveAlgorithm algorithm) {
  if (algorithm == CarveAlgorithm::sidewinder) return 2 * shape.stride;
  return (shape.room_cols + 2) * (shape.room_rows + 2) + shape.room_rows * shape.room_cols / 4 + 1 +
         2 * shape.stride;
}

CarveStatus carve_maze(const MazeShape& shape, CarveAlgorithm algorithm, uint64_t seed, LineSink put) {
  Random random(seed);
  // The openings first, the same for both algorithms. Each is a room of a
  // line that is allocated before it is used, so it fits size_t then.
  const uint64_t top = pick(random, shape.room_cols);
  const uint64_t bottom = pick(random, shape.room_cols);
  if (!fits_memory(shape.stride)) return CarveStatus::out_of_memory;
  if (algorithm == CarveAlgorithm::sidewinder)
    return carve_sidewinder_text(shape, static_cast<std::size_t>(top), static_cast<std::size_t>(bottom),
                                 random, put);
  return carve_backtracker_text(shape, static_cast<std::size_t>(top), static_cast<std::size_t>(bottom),
                                random, put);
}

}  // namespace etudes::maze
