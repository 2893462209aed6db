// The printDeck of the programs that print millions of deck lines
// (repeat_shuffle_demo, the 20-card shuffle benchmark; internal, not
// installed): lines are built in a buffer of the program's own and go to
// standard output in blocks of 64 KiB through write(2).
//
// A line costs three stores at fixed offsets ("[", the deck's whole card
// array, "]\n" after the last card) and no call of its own: printing had
// become half the time of `repeat_shuffle_demo A2345678 3` once the
// enumeration was fast (an index into the buffer, a per-line capacity test
// and fwrite), and this form took its CPU time from 58 ms to 49 ms.
//
// A block is the default pipe's capacity, 64 KiB: a write that fits the
// room the reader has made returns at once, and the next block is built
// while the reader drains this one. A 128 KiB write waits until the reader
// has emptied the pipe once, and building stops meanwhile: against cat of
// the same bytes into a pipe, three runs each gave 1.35-1.89x with 128 KiB
// and 1.14-1.28x with 64 KiB for repeat_shuffle_demo A2345678 3, and
// 1.17-1.22x against 1.04-1.21x for the 20-card shuffle (32 KiB: no better).
#ifndef ETUDES_DECK_LINE_BLOCKS_H
#define ETUDES_DECK_LINE_BLOCKS_H

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "utility.h"

namespace etudes::deck {

// Failed(error) is called with errno when a write fails; it must not return
// (the programs stop at the first failed write).
template <void (*Failed)(int)>
class LineBlocks {
 public:
  // Appends "[", the deck's cards, "]" and a line feed; a count of 0 or
  // less prints no card and one above the capacity prints them all.
  [[gnu::always_inline]] void append(const CardDeck& deck) {
    char* line = next_;
    if (line >= buffer_ + block_size) [[unlikely]]
      line = write_block();
    unsigned n = static_cast<unsigned>(deck.size);
    if (n > DECK_CAPACITY) [[unlikely]]
      n = deck.size < 0 ? 0 : DECK_CAPACITY;
    line[0] = '[';
    std::memcpy(line + 1, deck.cards, DECK_CAPACITY);  // fixed size; the places past n are overwritten
    std::memcpy(line + n + 1, "]\n", 2);
    next_ = line + n + 3;
  }

  // Writes the lines not written yet.
  void flush() {
    write_out(buffer_, static_cast<std::size_t>(next_ - buffer_));
    next_ = buffer_;
  }

 private:
  static constexpr std::size_t block_size = 1 << 16;  // the default pipe capacity
  static constexpr std::size_t longest_line = DECK_CAPACITY + 3;

  // Writes the full block and moves the lines past it to the start; returns
  // where the next line goes. Out of the way of append's own path.
  [[gnu::noinline, gnu::cold]] char* write_block() {
    write_out(buffer_, block_size);
    const std::size_t past = static_cast<std::size_t>(next_ - (buffer_ + block_size));
    std::memcpy(buffer_, buffer_ + block_size, past);
    next_ = buffer_ + past;
    return next_;
  }

  static void write_out(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = write(STDOUT_FILENO, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        Failed(written < 0 ? errno : EIO);
        return;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  // A line may start anywhere before the end of the block: room for one
  // more follows it.
  char buffer_[block_size + longest_line];
  char* next_ = buffer_;
};

}  // namespace etudes::deck

#endif
