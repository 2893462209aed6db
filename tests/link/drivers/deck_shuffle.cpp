// Links deck_shuffle from C++: interleaves A, 2 with 3, 4 and checks the
// six decks in their documented order.
#include <cstdio>
#include <string>
#include <vector>

#include "deck_shuffle.h"

namespace {
std::vector<std::string> seen;
}

extern "C" void printDeck(CardDeck deck) { seen.emplace_back(deck.cards, deck.size > 0 ? deck.size : 0); }

int main() {
  const std::vector<std::string> expected = {"34A2", "3A42", "A342", "3A24", "A324", "A234"};
  interleave(CardDeck{{'A', '2'}, 2}, CardDeck{{'3', '4'}, 2});
  if (seen != expected) {
    std::printf("deck_shuffle: unexpected interleavings\n");
    return 1;
  }
  std::printf("deck_shuffle: ok (C++)\n");
  return 0;
}
