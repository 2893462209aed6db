// interleave_demo: every interleaving of the card 7 with the deck A, 2, 3,
// followed by the counter digit of the 13-card enumeration. It takes no
// options: every argument is ignored.
#include <cstring>

#include "deck_interleave.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;

const toolkit::Program program{"interleave_demo", "", ""};

int run(int, char**) {
  const char deck[13] = {'A', '2', '3', '4', '5', '6', '7', '8', '9', 'T', 'J', 'Q', 'K'};
  CardDeck upperdeck;
  CardDeck lowerdeck;
  upperdeck.size = 1;
  lowerdeck.size = 3;
  std::memcpy(upperdeck.cards, deck + 6, 3);  // 7, 8, 9; only the 7 counts
  std::memcpy(lowerdeck.cards, deck, 3);      // A, 2, 3
  interleave(upperdeck, lowerdeck);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
