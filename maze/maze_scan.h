/* maze_scan: questions about a maze text file, asked through a stream that
 * the caller has opened.
 *
 * A maze text file holds one line per maze row, one byte per cell (space: a
 * path, "X": a wall), each line ended by a newline. Rows and columns are
 * counted from 1. Every query reads the stream byte by byte through its own
 * buffer in one pass, in constant memory, holding the stream's lock for the
 * whole call. The stream stays the caller's: no query closes it. A query
 * that rewinds seeks to offset 0, which also clears the end-of-file state.
 *
 * Input that breaks the format is not rejected: a last line without its
 * newline still counts as a line, an empty line is a line of 0 cells, every
 * scan that waits for a newline stops at the end of the file, and counts
 * that would exceed INT_MAX stop at INT_MAX. A stream that cannot be
 * rewound gives 0 (-1 from Represent_maze_in_one_line, byte 255 from
 * Get_location_type). */
#ifndef ETUDES_MAZE_SCAN_H
#define ETUDES_MAZE_SCAN_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

/* Reads from the current position (no rewind) to the end of the file:
 * *nrow = number of lines read, *ncol = number of cells (bytes other than
 * the newline) in the last line read; both 0 when nothing is left to read.
 * Leaves the stream at its end. */
void Find_maze_dimensions(FILE* fptr, int* nrow, int* ncol);

/* Rewinds; returns the column, from 1, of the first space in the first line,
 * or 0 when the first line has none. Leaves the stream just past that space,
 * or just past the first newline (at the end of the file if there is none). */
int Find_opening_location(FILE* fptr);

/* Rewinds; returns the number of space bytes (byte 32 only) in the whole
 * file. Leaves the stream at its end. */
int Count_path_locations(FILE* fptr);

/* Rewinds, measures the width W of the first line, and returns the byte at
 * offset (row - 1) * (W + 1) + (col - 1), computed in 64 bits, leaving the
 * stream just past it. An offset that is negative or at or past the end of
 * the file gives (char)EOF, the byte 255; a negative one is never sought. */
char Get_location_type(FILE* fptr, int row, int col);

/* Rewinds fptr and writes every byte of it except the newlines, in order, to
 * the file `filename` (created or emptied, opened "w+"). Returns the number
 * of bytes written and leaves fptr at its end. Returns -1, with fptr
 * rewound, when the output file cannot be opened or is the very file fptr
 * reads (same device and inode: its own path, a hard link or a symbolic
 * link; nothing is emptied or written then), or when reading fptr, writing
 * or closing the output fails (what was written stays). Returns -1 without
 * opening the output when fptr cannot be rewound or its first byte cannot
 * be read (a pipe, a write-only stream). Uses a 1 MiB heap
 * block as the output's buffer when it can. */
int Represent_maze_in_one_line(const char* filename, FILE* fptr);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
