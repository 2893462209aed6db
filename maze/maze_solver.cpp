// Breadth-first search through a maze text, layer by layer.
//
// Cells are addressed by their offset in the text, newlines included: the
// cell above is one line length (cols + 1) back, and the newlines stand
// between the last cell of a line and the first of the next like walls, so
// a move needs no column arithmetic. Each reached cell keeps a mark: its
// distance from the entrance modulo 3, plus 1. That is enough to walk back
// from the exit, since a neighbour one step nearer the entrance is the one
// whose distance is one less modulo 3 (in a grid, neighbours differ by
// exactly one step, or one of them is unreached).
//
// The marks live in the text itself, each reached space becoming the byte
// 1, 2 or 3 until the search ends, when they all turn back into spaces: no
// memory beyond the text, and one load tells an open, unreached cell. A
// text that holds bytes below 4 of its own keeps its marks apart instead,
// two bits per byte.
#include "maze_solver.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace etudes::maze {

namespace {

constexpr unsigned next_mark(unsigned mark) { return mark == 3 ? 1 : mark + 1; }
constexpr unsigned previous_mark(unsigned mark) { return mark == 1 ? 3 : mark - 1; }

// Whether any of the n bytes is below 4, eight at a time: a byte below 4
// borrows into its top bit when 4 is taken from it.
bool has_bytes_below_4(const unsigned char* bytes, size_t n) {
  constexpr uint64_t fours = 0x0404040404040404, tops = 0x8080808080808080;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    if (((word - fours) & ~word & tops) != 0) return true;
  }
  for (; i < n; ++i)
    if (bytes[i] < 4) return true;
  return false;
}

// Marks in the text: an open, unreached cell is a space; a reached one
// holds its mark until restore().
class MarksInText {
 public:
  explicit MarksInText(unsigned char* bytes, size_t) : bytes_(bytes) {}
  bool ok() const { return true; }
  bool fresh(size_t i) const { return bytes_[i] == ' '; }
  unsigned get(size_t i) const { return bytes_[i] <= 3 ? bytes_[i] : 0; }
  void set(size_t i, unsigned mark) { bytes_[i] = static_cast<unsigned char>(mark); }
  void prefetch(size_t i) const { __builtin_prefetch(bytes_ + i); }

  // Every mark back to a space, sixteen bytes at a time.
  void restore(size_t n) {
    typedef unsigned char Bytes __attribute__((vector_size(16)));
    const Bytes one = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Bytes three = one * 3, space = one * ' ';
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      Bytes v;
      memcpy(&v, bytes_ + i, 16);
      const Bytes marked = (Bytes)((v - one) < three);  // all ones where v is 1, 2 or 3
      v = (v & ~marked) | (space & marked);
      memcpy(bytes_ + i, &v, 16);
    }
    for (; i < n; ++i)
      if (bytes_[i] >= 1 && bytes_[i] <= 3) bytes_[i] = ' ';
  }

 private:
  unsigned char* bytes_;
};

// Marks apart from the text, two bits per byte, for a text whose own bytes
// could pass for marks.
class MarksApart {
 public:
  MarksApart(const unsigned char* bytes, size_t n)
      : bytes_(bytes), bits_(static_cast<uint8_t*>(calloc(n / 4 + 1, 1))) {}
  ~MarksApart() { free(bits_); }
  MarksApart(const MarksApart&) = delete;
  MarksApart& operator=(const MarksApart&) = delete;
  bool ok() const { return bits_ != nullptr; }
  bool fresh(size_t i) const { return bytes_[i] == ' ' && get(i) == 0; }
  unsigned get(size_t i) const { return (bits_[i >> 2] >> ((i & 3) * 2)) & 3u; }
  // Only ever called on an unreached cell, whose bits are 0.
  void set(size_t i, unsigned mark) { bits_[i >> 2] |= static_cast<uint8_t>(mark << ((i & 3) * 2)); }
  void prefetch(size_t i) const {
    __builtin_prefetch(bytes_ + i);
    __builtin_prefetch(bits_ + (i >> 2));
  }
  void restore(size_t) {}

 private:
  const unsigned char* bytes_;
  uint8_t* bits_;
};

// A first-in, first-out ring of cell offsets whose room doubles as needed,
// up to a limit. A push that finds no room (the limit reached, or memory
// refused) fails, and the caller keeps the cell elsewhere.
template <class Index>
class Ring {
 public:
  explicit Ring(size_t limit) {
    limit_ = 1;
    while (limit_ <= limit / 2) limit_ *= 2;
    capacity_ = limit_ < 4096 ? limit_ : 4096;
    slots_ = static_cast<Index*>(malloc(capacity_ * sizeof(Index)));
  }
  ~Ring() { free(slots_); }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  bool ok() const { return slots_ != nullptr; }
  size_t size() const { return count_; }

  bool push(size_t cell) {
    if (count_ == capacity_ && !grow()) return false;
    slots_[(head_ + count_) & (capacity_ - 1)] = static_cast<Index>(cell);
    ++count_;
    return true;
  }
  size_t pop() {
    const size_t cell = slots_[head_];
    head_ = (head_ + 1) & (capacity_ - 1);
    --count_;
    return cell;
  }

 private:
  bool grow() {
    if (capacity_ == limit_) return false;
    Index* bigger = static_cast<Index*>(malloc(2 * capacity_ * sizeof(Index)));
    if (bigger == nullptr) return false;
    const size_t first = capacity_ - head_;  // from head_ to the end, then from 0
    memcpy(bigger, slots_ + head_, first * sizeof(Index));
    memcpy(bigger + first, slots_, head_ * sizeof(Index));
    free(slots_);
    slots_ = bigger;
    head_ = 0;
    capacity_ *= 2;
    return true;
  }

  Index* slots_ = nullptr;
  size_t capacity_ = 0;  // a power of two
  size_t limit_ = 0;     // likewise
  size_t head_ = 0;
  size_t count_ = 0;
};

// One bit per byte of the text for the cells found while the ring was
// full, obtained the first time that happens.
class Waiting {
 public:
  explicit Waiting(size_t n) : words_count_(n / 64 + 1) {}
  ~Waiting() { free(words_); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

  bool add(size_t i) {
    if (words_ == nullptr) words_ = static_cast<uint64_t*>(calloc(words_count_, sizeof(uint64_t)));
    if (words_ == nullptr) return false;
    words_[i / 64] |= uint64_t{1} << (i % 64);
    return true;
  }

  // Calls take(i) for every waiting cell i, in order; take returns whether
  // it took the cell, which then stops waiting. Cells added meanwhile may
  // or may not be offered.
  template <class Take>
  void scan(Take take) {
    for (size_t w = 0; w < words_count_; ++w) {
      for (uint64_t word = words_[w]; word != 0; word &= word - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(word));
        if (take(w * 64 + bit)) words_[w] &= ~(uint64_t{1} << bit);
      }
    }
  }

 private:
  uint64_t* words_ = nullptr;
  size_t words_count_;
};

// What the search tells a record of it: each layer as it begins and each
// cell as it is reached. maze_solve keeps none, and its calls compile to
// nothing.
struct NoRecord {
  void layer() {}
  void reached(size_t) {}
};

// Into a SearchLog, whose room the caller sized.
class Recording {
 public:
  explicit Recording(SearchLog& log) : log_(log) { log_.cell_count = log_.layer_count = 0; }
  void layer() { log_.layers[log_.layer_count++] = log_.cell_count; }
  void reached(size_t cell) { log_.cells[log_.cell_count++] = cell; }

 private:
  SearchLog& log_;
};

template <class Index, class Marks, class Record>
SolveResult search(unsigned char* bytes, size_t rows, size_t cols, size_t entrance, size_t queue_limit,
                   Record record) {
  const size_t stride = cols + 1;
  const size_t n = rows * stride;
  if (queue_limit == 0) {
    queue_limit = n / 4 / sizeof(Index);
    if (queue_limit < 4096) queue_limit = 4096;
  }
  Marks marks(bytes, n);
  Ring<Index> ring(queue_limit);
  Waiting waiting(n);
  if (!marks.ok() || !ring.ok()) return {SolveStatus::out_of_memory, 0};

  // The moves up, left, right and down, as offsets (unsigned arithmetic
  // wraps, so adding the first one steps back a line).
  const size_t step[4] = {0 - stride, 0 - size_t{1}, 1, stride};
  // The open, unreached neighbours of cell i, bit d for step[d]. Every
  // cell stands before its line's newline, so i + 1 is in the text; only
  // the first and the last line need their edges checked.
  auto fresh_around = [&](size_t i) -> unsigned {
    if (i >= stride && i + stride < n)
      return marks.fresh(i - stride) | marks.fresh(i - 1) << 1 | marks.fresh(i + 1) << 2 |
             marks.fresh(i + stride) << 3;
    return (i >= stride && marks.fresh(i - stride)) | (i > 0 && marks.fresh(i - 1)) << 1 |
           marks.fresh(i + 1) << 2 | (i + stride < n && marks.fresh(i + stride)) << 3;
  };
  // A cell on the border: in the first or last line, or beside a newline.
  auto on_border = [&](size_t i) {
    return i < cols || i >= n - stride || bytes[i - 1] == '\n' || bytes[i + 1] == '\n';
  };

  unsigned mark = 1;  // the current layer's: distance 0
  unsigned found_mark = next_mark(mark);
  size_t exit = SIZE_MAX;
  size_t waiting_next = 0;  // cells of the next layer outside the ring
  bool out_of_memory = false;

  // Reaches the neighbours of a cell of the current layer.
  auto expand = [&](size_t i) __attribute__((always_inline)) {
    for (unsigned around = fresh_around(i); around != 0; around &= around - 1) {
      const size_t j = i + step[__builtin_ctz(around)];
      marks.set(j, found_mark);
      record.reached(j);
      if (j < exit && on_border(j)) exit = j;
      // j is expanded a layer later: fetch the lines above and below by then.
      if (j >= stride) marks.prefetch(j - stride);
      if (j + stride < n) marks.prefetch(j + stride);
      if (ring.push(j)) continue;
      if (waiting.add(j)) {
        ++waiting_next;
      } else {
        out_of_memory = true;
      }
    }
  };

  record.layer();
  record.reached(entrance);
  marks.set(entrance, mark);
  ring.push(entrance);
  size_t in_ring = 1;      // cells of the current layer in the ring
  size_t waiting_now = 0;  // and outside it
  size_t distance = 0;     // of the current layer
  for (;;) {
    found_mark = next_mark(mark);
    record.layer();
    for (; in_ring > 0; --in_ring) expand(ring.pop());
    if (waiting_now > 0) {
      waiting.scan([&](size_t i) {
        if (marks.get(i) != mark) return false;
        expand(i);
        return true;
      });
    }
    if (out_of_memory) {
      marks.restore(n);
      return {SolveStatus::out_of_memory, 0};
    }
    // The whole next layer is known: its first border cell is the exit.
    if (exit != SIZE_MAX) break;
    in_ring = ring.size();
    waiting_now = waiting_next;
    waiting_next = 0;
    if (in_ring == 0 && waiting_now == 0) {
      marks.restore(n);
      return {SolveStatus::no_way_out, 0};
    }
    mark = found_mark;
    ++distance;
  }

  record.layer();

  // Walk back from the exit, each step to the first neighbour (above,
  // left, right, below) that lies one step nearer the entrance.
  size_t i = exit;
  unsigned at = found_mark;
  for (;;) {
    bytes[i] = '.';
    if (i == entrance) break;
    at = previous_mark(at);
    if (i >= stride && marks.get(i - stride) == at) {
      i -= stride;
    } else if (i > 0 && marks.get(i - 1) == at) {
      i -= 1;
    } else if (marks.get(i + 1) == at) {
      i += 1;
    } else {
      i += stride;
    }
  }
  marks.restore(n);
  return {SolveStatus::solved, distance + 2};
}

template <class Index, class Record>
SolveResult search_with_marks(unsigned char* bytes, size_t rows, size_t cols, size_t entrance,
                              size_t queue_limit, Record record) {
  if (has_bytes_below_4(bytes, rows * (cols + 1)))
    return search<Index, MarksApart>(bytes, rows, cols, entrance, queue_limit, record);
  return search<Index, MarksInText>(bytes, rows, cols, entrance, queue_limit, record);
}

template <class Record>
SolveResult solve(char* text, size_t rows, size_t cols, size_t queue_limit, Record record) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  const void* opening = memchr(bytes, ' ', cols);
  if (opening == nullptr) return {SolveStatus::no_opening, 0};
  const size_t entrance = static_cast<size_t>(static_cast<const unsigned char*>(opening) - bytes);
  if (rows * (cols + 1) <= UINT32_MAX)
    return search_with_marks<uint32_t>(bytes, rows, cols, entrance, queue_limit, record);
  return search_with_marks<uint64_t>(bytes, rows, cols, entrance, queue_limit, record);
}

}  // namespace

SolveResult solve_maze(char* text, size_t rows, size_t cols, size_t queue_limit) {
  return solve(text, rows, cols, queue_limit, NoRecord{});
}

SolveResult solve_maze_recording(char* text, size_t rows, size_t cols, SearchLog& log, size_t queue_limit) {
  return solve(text, rows, cols, queue_limit, Recording(log));
}

const char* describe_solve_failure(SolveStatus status) {
  switch (status) {
    case SolveStatus::solved:
      break;
    case SolveStatus::no_opening:
      return "no opening in the top row";
    case SolveStatus::no_way_out:
      return "no way out";
    case SolveStatus::out_of_memory:
      return "out of memory";
  }
  return nullptr;
}

}  // namespace etudes::maze
