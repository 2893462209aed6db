// The perfect mazes of maze_generate, apart from any file: its operands and
// their messages, and the carving, which hands the maze's text out a line
// at a time. The program writes the lines to its output; the WebAssembly
// engine gathers them into its answer.
//
// Sizes, counts and offsets are 64-bit whatever size_t is (32 bits in
// WebAssembly): a maze whose memory does not fit the machine is refused as
// out of memory, never wrapped. Internal to the maze programs (and the
// engine): no input or output, no global state, never installed.
#ifndef ETUDES_MAZE_MAZE_CARVE_H
#define ETUDES_MAZE_MAZE_CARVE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace etudes::maze {

enum class CarveAlgorithm : std::uint8_t { backtracker, sidewinder };

struct CarveAlgorithmName {
  const char* name;
  const char* summary;
  CarveAlgorithm algorithm;
};

// The algorithms in the order `--algorithm help` lists them; the first is
// the default.
inline constexpr CarveAlgorithmName carve_algorithms[] = {
    {"backtracker", "depth-first carving with an explicit stack: long, winding corridors (default)",
     CarveAlgorithm::backtracker},
    {"sidewinder", "row by row: runs carved east, each joined once to the row above",
     CarveAlgorithm::sidewinder},
};

// The maze's size: the text's lines and cells, and the rooms, the path
// cells at odd lines and columns, one per 2 x 2 block.
struct MazeShape {
  std::uint64_t rows = 0, cols = 0;
  std::uint64_t stride = 0;  // cols + 1: a line with its newline
  std::uint64_t size = 0;    // rows * stride bytes of text, at most INT64_MAX
  std::uint64_t room_rows = 0, room_cols = 0;
};

// The readers of maze_generate's operands. Each returns what is wrong, in
// the program's words without its name ("unknown algorithm 'prim'
// (--algorithm help lists them)"), or an empty string; the program exits
// with status 2 for any of them.
std::string read_carve_algorithm(std::string_view name, CarveAlgorithm& algorithm);
std::string read_seed(std::string_view text, std::uint64_t& seed);

enum class ShapeVerdict : std::uint8_t {
  ok,
  invalid,   // ROWS or COLS is not an odd whole number of at least 3 (status 2)
  too_large  // no file could hold the text (status 1)
};

struct ShapeReading {
  ShapeVerdict verdict = ShapeVerdict::ok;
  std::string message;  // what is wrong, unless ok
  MazeShape shape;      // when ok
};

// ROWS and COLS as maze_generate reads them, ROWS checked first.
ShapeReading read_maze_shape(std::string_view rows, std::string_view cols);

// The bytes the carving asks for: for the backtracker the rooms, its move
// stack and two lines of text; for the sidewinder two lines.
std::uint64_t carve_bytes(const MazeShape& shape, CarveAlgorithm algorithm);

// What maze_generate says when carve_bytes cannot be had, printf-style
// with ROWS and COLS (texts) and carve_bytes (uintmax_t), so that saying
// it takes no memory.
inline constexpr char out_of_memory_format[] =
    "cannot make a %s x %s maze: out of memory (it needs %ju bytes)";

// Where the text goes: called with each line in turn (its cells and its
// newline, `size` bytes, valid for the call only); false stops the carving.
class LineSink {
 public:
  template <class Put>
  LineSink(Put& put)  // NOLINT: a callable stands for the sink
      : target_(&put), call_([](void* target, const char* line, std::size_t size) {
          return (*static_cast<Put*>(target))(line, size);
        }) {}
  bool operator()(const char* line, std::size_t size) const { return call_(target_, line, size); }

 private:
  void* target_;
  bool (*call_)(void*, const char*, std::size_t);
};

enum class CarveStatus : std::uint8_t {
  done,           // every line was put
  out_of_memory,  // carve_bytes could not be had; nothing was put
  stopped,        // the sink refused a line
};

// Carves the maze of `seed` with `algorithm` (the same seed gives the same
// bytes everywhere) and puts its text, shape.rows lines, in order: walls
// all round but for one opening in the top row and one in the bottom row,
// a space at every odd line and odd column, and exactly one route between
// any two spaces.
CarveStatus carve_maze(const MazeShape& shape, CarveAlgorithm algorithm, std::uint64_t seed, LineSink put);

}  // namespace etudes::maze

#endif
