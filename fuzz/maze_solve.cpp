// Fuzzes maze_solve's reader and search: arbitrary bytes are measured as a
// maze text; a sound one is solved with a frontier ring of the size the
// first byte picks and with the default ring (the results must agree), and
// the route is checked against a plain breadth-first search written here.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "maze_solver.h"
#include "maze_text.h"

namespace {

using etudes::maze::measure_maze_text;
using etudes::maze::solve_maze;
using etudes::maze::SolveStatus;
using etudes::maze::TextFault;
using fuzz::check;

// Distances from `from` through spaces, -1 where unreached.
std::vector<long> distances(const std::string& text, size_t rows, size_t cols, size_t from) {
  const size_t stride = cols + 1;
  std::vector<long> dist(text.size(), -1);
  std::vector<size_t> queue = {from};
  dist[from] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const size_t i = queue[head], r = i / stride, c = i % stride;
    const size_t next[4] = {r > 0 ? i - stride : SIZE_MAX, c > 0 ? i - 1 : SIZE_MAX,
                            c + 1 < cols ? i + 1 : SIZE_MAX, r + 1 < rows ? i + stride : SIZE_MAX};
    for (size_t j : next) {
      if (j == SIZE_MAX || text[j] != ' ' || dist[j] >= 0) continue;
      dist[j] = dist[i] + 1;
      queue.push_back(j);
    }
  }
  return dist;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t limit = data[0] % 8;  // 0: the default ring
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto shape = measure_maze_text(text.data(), text.size());
  if (shape.fault != TextFault::none) {
    check(shape.line >= 1 && shape.line <= text.size() + 1);
    return 0;
  }
  check(shape.rows * (shape.cols + 1) == text.size());

  std::string small = text, big = text;
  const auto a = solve_maze(small.data(), shape.rows, shape.cols, limit == 0 ? 1 : limit);
  const auto b = solve_maze(big.data(), shape.rows, shape.cols);
  check(a.status == b.status && a.length == b.length && small == big);
  check(b.status != SolveStatus::out_of_memory);

  const size_t entrance = text.find(' ');
  if (entrance == std::string::npos || entrance >= shape.cols) {
    check(b.status == SolveStatus::no_opening && big == text);
    return 0;
  }
  // The nearest border space other than the entrance, first in reading order.
  const std::vector<long> dist = distances(text, shape.rows, shape.cols, entrance);
  const size_t stride = shape.cols + 1;
  long best = -1;
  size_t exit = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t r = i / stride, c = i % stride;
    if (c == shape.cols || dist[i] <= 0) continue;
    if (r != 0 && r + 1 != shape.rows && c != 0 && c + 1 != shape.cols) continue;
    if (best < 0 || dist[i] < best) best = dist[i], exit = i;
  }
  if (best < 0) {
    check(b.status == SolveStatus::no_way_out && big == text);
    return 0;
  }
  check(b.status == SolveStatus::solved && b.length == static_cast<size_t>(best) + 1);
  // Only spaces turned into dots, as many as the route's cells, the exit
  // among them, and every dot but the entrance beside a dot one step nearer.
  size_t dots = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (big[i] == text[i]) continue;
    check(big[i] == '.' && text[i] == ' ');
    ++dots;
    if (i == entrance) continue;
    const size_t r = i / stride, c = i % stride;
    bool stepped = false;
    const size_t next[4] = {r > 0 ? i - stride : SIZE_MAX, c > 0 ? i - 1 : SIZE_MAX, i + 1,
                            r + 1 < shape.rows ? i + stride : SIZE_MAX};
    for (size_t j : next)
      if (j != SIZE_MAX && big[j] == '.' && text[j] == ' ' && dist[j] == dist[i] - 1) stepped = true;
    check(stepped);
  }
  check(dots == b.length && big[exit] == '.');
  return 0;
}
