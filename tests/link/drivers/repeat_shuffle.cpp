// Links repeat_shuffle from C++: three shuffles of 8 cards give 254^3 decks,
// the first and the last of them the unchanged deck.
#include <cerrno>
#include <cstdio>
#include <string>

#include "repeat_shuffle.h"

static_assert(sizeof(CardDeck::cards) == 8, "repeat_shuffle works on 8-card records");

namespace {
long count = 0;
std::string first, last;
}  // namespace

extern "C" void printDeck(CardDeck deck) {
  last.assign(deck.cards, deck.size > 0 ? deck.size : 0);
  if (count++ == 0) first = last;
}

int main() {
  errno = 0;
  repeatShuffle(CardDeck{{'A', '2', '3', '4', '5', '6', '7', '8'}, 8}, 2);
  if (errno != 0 || count != 254L * 254L || first != "A2345678" || last != "A2345678") {
    std::printf("repeat_shuffle: %ld decks, first %s, last %s\n", count, first.c_str(), last.c_str());
    return 1;
  }
  std::printf("repeat_shuffle: ok (C++)\n");
  return 0;
}
