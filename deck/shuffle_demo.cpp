// shuffle_demo: every outcome of one riffle shuffle of the first 2, 3, 4 and
// 5 cards of a suit, each size under a banner line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "deck_shuffle.h"
#include "program_output.h"

const char* const etudes::deck::program_name = "shuffle_demo";

int main() {
  const char deck[DECK_CAPACITY] = {'A', '2', '3', '4', '5', '6', '7', '8', '9', 'T', 'J', 'Q', 'K'};
  CardDeck origdeck;
  std::memcpy(origdeck.cards, deck, sizeof deck);
  for (int size = 2; size <= 5; ++size) {
    std::printf("\n\n*** size = %d***\n", size);
    etudes::deck::check_output();
    origdeck.size = size;
    errno = 0;
    shuffle(origdeck);
    if (errno == ENOMEM) {
      std::fprintf(stderr, "shuffle_demo: out of memory\n");
      return 1;
    }
  }
  etudes::deck::finish_output();
  return 0;
}
