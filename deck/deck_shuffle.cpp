// One riffle shuffle of a 20-card deck: every cut, and every interleaving of
// the two parts of each cut, printed through the linking program's printDeck.
#include "deck_shuffle.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "insertion.h"

namespace {

// Every finished deck is printed; nothing happens at the end of a call.
struct PrintEach {
  void finished(const etudes::deck::WordsOf<CardDeck>& cards, int size) const {
    printDeck(cards.to_deck<CardDeck>(size));
  }
  void call_ended() const {}
};

using Insertion = etudes::deck::Insertion<CardDeck, const PrintEach>;

struct FreeDeleter {
  void operator()(CardDeck* block) const { std::free(block); }
};
using CutArray = std::unique_ptr<CardDeck[], FreeDeleter>;

CutArray allocate_cut_array() {
  return CutArray(static_cast<CardDeck*>(std::malloc(DECK_CAPACITY * sizeof(CardDeck))));
}

}  // namespace

extern "C" {

void divideDeck(CardDeck origdeck, CardDeck* upperdeck, CardDeck* lowerdeck) {
  etudes::deck::divide_deck(origdeck, upperdeck, lowerdeck);
}

void interleave(CardDeck upperdeck, CardDeck lowerdeck) {
  const PrintEach print;
  etudes::deck::interleave_decks(upperdeck, lowerdeck, print);
}

void help(CardDeck upperdeck, CardDeck lowerdeck, int j, int p) {
  const PrintEach print;
  Insertion(lowerdeck.cards, print).run(upperdeck, j, p);
}

void shuffle(CardDeck origdeck) {
  if (origdeck.size < 2) return;  // no cut, nothing to print
  CutArray upper = allocate_cut_array();
  CutArray lower = upper ? allocate_cut_array() : nullptr;
  if (!lower) {
    errno = ENOMEM;
    return;
  }
  etudes::deck::for_each_cut(origdeck, upper.get(), lower.get(), interleave);
}

}  // extern "C"
