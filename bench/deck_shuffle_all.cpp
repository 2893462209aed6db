// Benchmark driver: deck_shuffle_all [N [TIMES]] prints every outcome of one
// riffle shuffle of the first N cards (default 20) of "A23456789TJQKabcdefg"
// through deck_shuffle, TIMES times over (default once), with the printDeck
// of the demo programs (line_blocks.h): lines built in a large buffer and
// written in blocks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deck_shuffle.h"
#include "line_blocks.h"

namespace {

[[noreturn]] void write_failed(int error) {
  std::fprintf(stderr, "deck_shuffle_all: cannot write to standard output: %s\n", std::strerror(error));
  std::exit(1);
}

etudes::deck::LineBlocks<write_failed> output;

}  // namespace

extern "C" void printDeck(CardDeck deck) { output.append(deck); }

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : DECK_CAPACITY;
  const int times = argc > 2 ? std::atoi(argv[2]) : 1;
  if (n < 0 || n > DECK_CAPACITY || times < 0) {
    std::fprintf(stderr, "deck_shuffle_all: N must be 0 to %d, TIMES 0 or more\n", DECK_CAPACITY);
    return 2;
  }
  CardDeck deck{};
  std::memcpy(deck.cards, "A23456789TJQKabcdefg", DECK_CAPACITY);
  deck.size = n;
  for (int i = 0; i < times; ++i) shuffle(deck);
  output.flush();
  return 0;
}
