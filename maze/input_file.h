// Opening a maze file for a maze program. Internal to the maze programs:
// compiled into them, never into a module library, never installed.
#ifndef ETUDES_MAZE_INPUT_FILE_H
#define ETUDES_MAZE_INPUT_FILE_H

#include <stdio.h>

namespace etudes::maze {

// Opens the maze file `path` for reading, as fopen(path, "r") would, but
// only a regular file: the maze readers rewind, so a pipe, a FIFO or a
// terminal would give wrong answers, and a device may never end. The file
// is opened without waiting, so that a FIFO without a writer is refused at
// once. On failure prints one line, "PROGRAM: cannot open 'PATH': reason"
// or "PROGRAM: cannot read 'PATH': not a regular file", and returns null.
FILE* open_maze_file(const char* program, const char* path);

}  // namespace etudes::maze

#endif
