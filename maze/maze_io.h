// Stream input and output helpers shared by maze_scan and maze_grid: the
// stream lock held for one operation (so that the byte loops can use the
// unlocked stdio functions), the rewind, the size of the big write buffer
// and the clamp of 64-bit counts to int. Internal to the maze subsystem.
#ifndef ETUDES_MAZE_MAZE_IO_H
#define ETUDES_MAZE_MAZE_IO_H

#include <limits.h>
#include <stddef.h>
#include <stdio.h>

namespace etudes::maze {

class StreamLock {
 public:
  explicit StreamLock(FILE* stream) : stream_(stream) { flockfile(stream_); }
  ~StreamLock() { funlockfile(stream_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  FILE* stream_;
};

// Moves the stream to its first byte with an absolute seek, which also
// clears its end-of-file state; false when the stream cannot seek.
inline bool rewind_stream(FILE* fptr) { return fseek(fptr, 0L, SEEK_SET) == 0; }

// Size of the stream buffer that big outputs are written through: fewer,
// bigger write calls than with the stream's own 4 KiB buffer.
constexpr size_t write_buffer_size = size_t{1} << 20;

// Counts are kept in 64 bits and reported as int: a count that does not fit
// stops at INT_MAX instead of overflowing.
constexpr int clamp_to_int(long n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace etudes::maze

#endif
