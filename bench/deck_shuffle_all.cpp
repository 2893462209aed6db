// Benchmark driver: prints every outcome of one riffle shuffle of the first N
// cards (default 20) of "A23456789TJQKabcdefg" through deck_shuffle, with a
// printDeck that gathers lines in a large buffer and writes it in blocks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deck_shuffle.h"

namespace {

constexpr std::size_t buffer_size = 1 << 17;
constexpr std::size_t longest_line = DECK_CAPACITY + 3;
char buffer[buffer_size];
std::size_t used = 0;

void flush_lines() {
  if (used > 0) fwrite_unlocked(buffer, 1, used, stdout);
  used = 0;
}

}  // namespace

extern "C" void printDeck(CardDeck deck) {
  if (buffer_size - used < longest_line) flush_lines();
  const int n = deck.size < 0 ? 0 : deck.size;
  char* line = buffer + used;
  line[0] = '[';
  std::memcpy(line + 1, deck.cards, DECK_CAPACITY);
  line[n + 1] = ']';
  line[n + 2] = '\n';
  used += static_cast<std::size_t>(n) + 3;
}

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : DECK_CAPACITY;
  if (n < 0 || n > DECK_CAPACITY) {
    std::fprintf(stderr, "deck_shuffle_all: N must be 0 to %d\n", DECK_CAPACITY);
    return 2;
  }
  CardDeck deck{};
  std::memcpy(deck.cards, "A23456789TJQKabcdefg", DECK_CAPACITY);
  deck.size = n;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  shuffle(deck);
  flush_lines();
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
