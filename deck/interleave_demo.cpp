// interleave_demo: every interleaving of the card 7 with the deck A, 2, 3,
// followed by the counter digit of the 13-card enumeration.
#include <cstring>

#include "deck_interleave.h"
#include "program_output.h"

const char* const etudes::deck::program_name = "interleave_demo";

int main() {
  const char deck[13] = {'A', '2', '3', '4', '5', '6', '7', '8', '9', 'T', 'J', 'Q', 'K'};
  CardDeck upperdeck;
  CardDeck lowerdeck;
  upperdeck.size = 1;
  lowerdeck.size = 3;
  std::memcpy(upperdeck.cards, deck + 6, 3);  // 7, 8, 9; only the 7 counts
  std::memcpy(lowerdeck.cards, deck, 3);      // A, 2, 3
  interleave(upperdeck, lowerdeck);
  etudes::deck::finish_output();
  return 0;
}
