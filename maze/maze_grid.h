/* maze_grid: a maze held in memory as a grid of cells, loaded from and
 * written to maze text files, and enlarged by mirroring.
 *
 * A grid is three heap blocks: the record, the array of nrow row pointers
 * and one block of nrow * ncol cells, row after row; maze_array[i] points at
 * row i, which holds ncol bytes with no newline and no terminator. Rows and
 * columns are numbered from 0. Every Maze returned here belongs to the
 * caller, who releases it with Deallocate_maze_space. */
#ifndef ETUDES_MAZE_GRID_H
#define ETUDES_MAZE_GRID_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

typedef struct _Maze {
  int nrow;          /* number of rows */
  int ncol;          /* number of columns */
  char** maze_array; /* nrow row pointers into one block of cells */
} Maze;

/* Returns a new grid of nrow rows and ncol columns, cells not initialised.
 * Returns null when nrow or ncol is below 1 or when an allocation fails;
 * nothing obtained is kept then. */
Maze* Allocate_maze_space(int nrow, int ncol);

/* Releases all three blocks of a grid made by this module. Null is ignored. */
void Deallocate_maze_space(Maze* maze);

/* Rewinds fptr and loads the maze text file it holds into a new grid: one
 * row per line, as many columns as the first line has cells. Input that
 * breaks the format is read like this: a last line without its newline
 * still counts as a row; cells missing from a shorter line are walls ("X");
 * bytes beyond the first line's width are dropped. Returns null for an
 * empty stream or an empty first line, when the grid cannot be allocated,
 * or when seeking or reading the stream fails. The stream stays open,
 * positioned at its end after a successful read. */
Maze* Read_maze_from_2Dfile(FILE* fptr);

/* Writes the grid to the file `filename` (created or emptied), one line per
 * row, each ended by a newline. Returns the number of bytes written,
 * nrow * (ncol + 1), or INT_MAX if that does not fit in an int. Returns -1
 * when the file cannot be opened (nothing written) or when writing or
 * closing it fails (the file then holds what was written before). */
int Write_maze_to_2Dfile(const char* filename, const Maze* maze);

/* Returns a new grid of 2 * nrow - 1 rows: the source rows, then rows
 * nrow - 2 down to 0. Returns null when the grid cannot be allocated or its
 * size does not fit in an int. The source is not changed. */
Maze* Expand_maze_row(const Maze* maze);

/* Returns a new grid of 2 * ncol - 1 columns, each row followed by its
 * first ncol - 1 cells in reverse order, with a passage carved through the
 * seam column ncol - 1 at row nrow / 2. Prints "col = %d" and "row = %d"
 * (those two indices) on standard output. Carving clears the seam cell,
 * then walks right and then left from it, clearing each next cell while it
 * and the cells above and below the current one are all "X"; a walk stops
 * at the first or last column, and with fewer than 3 rows only the seam
 * cell is cleared. Returns null, printing nothing, when the grid cannot be
 * allocated or its size does not fit in an int. */
Maze* Expand_maze_column(const Maze* maze);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
