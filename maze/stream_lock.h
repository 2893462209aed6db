// Holds a stream's lock for one operation, so that the byte loops can use
// the unlocked stdio functions. Internal to the maze subsystem.
#ifndef ETUDES_MAZE_STREAM_LOCK_H
#define ETUDES_MAZE_STREAM_LOCK_H

#include <stdio.h>

namespace etudes_maze {

class StreamLock {
 public:
  explicit StreamLock(FILE* stream) : stream_(stream) { flockfile(stream_); }
  ~StreamLock() { funlockfile(stream_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  FILE* stream_;
};

// Counts are kept in 64 bits and reported as int: a count that does not fit
// stops at INT_MAX instead of overflowing.
constexpr int clamp_to_int(long n) { return n > 2147483647L ? 2147483647 : static_cast<int>(n); }

}  // namespace etudes_maze

#endif
