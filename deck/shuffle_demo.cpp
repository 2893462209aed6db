// shuffle_demo: every outcome of one riffle shuffle of the first 2, 3, 4 and
// 5 cards of a suit, each size under a banner line. It takes no options:
// every argument is ignored.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "deck_shuffle.h"
#include "program.h"

namespace {

namespace toolkit = etudes::toolkit;

const toolkit::Program program{"shuffle_demo", "", ""};

int run(int, char**) {
  const char deck[DECK_CAPACITY] = {'A', '2', '3', '4', '5', '6', '7', '8', '9', 'T', 'J', 'Q', 'K'};
  CardDeck origdeck;
  std::memcpy(origdeck.cards, deck, sizeof deck);
  for (int size = 2; size <= 5; ++size) {
    std::printf("\n\n*** size = %d***\n", size);
    toolkit::exit_if_stdout_failed();
    origdeck.size = size;
    errno = 0;
    shuffle(origdeck);
    if (errno == ENOMEM) return toolkit::fail(program, "out of memory");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolkit::run_program(program, argc, argv, run); }
