// The breadth-first search behind maze_solve, on a maze text held in
// memory. Internal to the maze programs (and their tests and fuzz target):
// never part of a module library, never installed.
#ifndef ETUDES_MAZE_MAZE_SOLVER_H
#define ETUDES_MAZE_MAZE_SOLVER_H

#include <stddef.h>

namespace etudes::maze {

enum class SolveStatus { solved, no_opening, no_way_out, out_of_memory };

struct SolveResult {
  SolveStatus status;
  size_t length;  // cells on the route, entrance and exit included; 0 unless solved
};

// `bytes` holds `rows` lines of `cols` cells, each followed by a newline
// (a text that measure_maze_text found sound). Moves go up, down, left and
// right through spaces only. The entrance is the first space of line 1;
// the exit is the other space on the border (first or last line or
// column) nearest to it along the spaces, the first in file order among
// equally near ones. On success every cell of one shortest route between
// them, both included, becomes '.', and nothing else changes; otherwise
// `bytes` is left as it was.
//
// Memory beyond the text: none for the search's marks when the text holds
// no byte below 4 (they are kept in the text while it runs), else two bits
// per byte; a ring of cell indices for the search's frontier holding at
// most `queue_limit` entries (0: as many as fit in a quarter of the text's
// size, at least 4096); and, only when the frontier outgrows the ring, one
// bit per byte for the cells that wait outside it. No recursion; no
// allocation per cell.
SolveResult solve_maze(char* bytes, size_t rows, size_t cols, size_t queue_limit = 0);

// A record of the search, for a picture of it: the cells it reached, as
// offsets in the text, in the order it reached them (the entrance first),
// and where each layer of cells one step further from the entrance starts
// among them. The caller gives the room: `cells` for as many entries as the
// text has spaces, `layers` for two more. solve_maze_recording fills
// cell_count cells and layer_count starts: the cells at distance d are
// cells[layers[d]] up to cells[layers[d + 1]], and layers[layer_count - 1]
// is cell_count. On success the last layer is the exit's: the search stops
// once it has found that whole layer.
struct SearchLog {
  size_t* cells;
  size_t* layers;
  size_t cell_count;
  size_t layer_count;
};

// solve_maze, recording its search in `log`; the same search and result.
SolveResult solve_maze_recording(char* bytes, size_t rows, size_t cols, SearchLog& log,
                                 size_t queue_limit = 0);

// Why a search failed, as maze_solve puts it after "cannot solve FILE: ":
// "no opening in the top row", "no way out" or "out of memory"; null for
// a maze that was solved.
const char* describe_solve_failure(SolveStatus status);

// What maze_solve says of a failed search, printf-style with FILE as its
// messages name it and describe_solve_failure's words, so that saying it
// takes no memory (the failure may be that memory ran out).
inline constexpr char solve_failure_format[] = "cannot solve %s: %s";

}  // namespace etudes::maze

#endif
