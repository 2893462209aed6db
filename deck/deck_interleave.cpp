// Interleavings of two 13-card records, printed with the counter digit that
// this generation writes at the end of every call that inserts a card.
#include "deck_interleave.h"

#include <cstdio>

#include "insertion.h"

namespace {

struct PrintWithCounter {
  void finished(const etudes::deck::WordsOf<CardDeck>& cards, int size) const {
    printDeck(cards.to_deck<CardDeck>(size));
  }
  // Each call counts itself once and writes the count, which is always 1.
  void call_ended() const { std::putchar('1'); }
};

using Insertion = etudes::deck::Insertion<CardDeck, const PrintWithCounter>;

}  // namespace

extern "C" {

void interleave(CardDeck upperdeck, CardDeck lowerdeck) {
  const PrintWithCounter print;
  etudes::deck::interleave_decks(upperdeck, lowerdeck, print);
}

void help(CardDeck upperdeck, CardDeck lowerdeck, int j, int p) {
  const PrintWithCounter print;
  Insertion(lowerdeck.cards, print).run(upperdeck, j, p);
}

}  // extern "C"
