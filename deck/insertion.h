// The insertion recursion behind every interleaving enumeration of the deck
// modules (internal; not installed).
//
// The giving deck's first j cards are inserted into the receiving deck one
// per level, its last card first, each at every index from the highest
// allowed one down to 0; the next card then lands in front of the one just
// inserted. The decks come out in decreasing lexicographic order of the
// insert indices. The modules differ only in what happens to a finished deck
// and at the end of a call that inserted a card, which the Actions type says:
//
//   // The receiving deck holds every card: `size` of them, in `cards`
//   // (WordsOf<Deck>; cards.to_deck<Deck>(size) is the record).
//   void finished(const WordsOf<Deck>& cards, int size);
//   void call_ended();  // a call with j > 0 ends
//
// Speed: the enumerations print up to 16 million decks in a run, and this
// recursion was where their time went. Built card by card, each deck was
// read back whole right after its single-byte stores (to pass it by value
// to printDeck, or to copy it a level down), and a whole-record load that
// straddles recent byte stores waits until they reach the cache: perf put
// 80% of `repeat_shuffle_demo A2345678 3` there (155 ms of CPU, 9.5 ns a
// deck). The recursion now holds the cards in 64-bit words (card_words.h),
// inserts a card with shifts and masks, builds each finished record in
// whole-word stores where printDeck's argument goes, and runs the last two
// levels in one loop nest: 48 ms with the demo's printing (line_blocks.h),
// 3 ns a deck; the 20-card shuffle of 1 million decks went from 20 to 10 ms.
#ifndef ETUDES_DECK_INSERTION_H
#define ETUDES_DECK_INSERTION_H

#include "card_words.h"

namespace etudes::deck {

// The cards of a Deck record in words.
template <class Deck>
using WordsOf = CardWords<sizeof(Deck::cards)>;

template <class Deck, class Actions>
class Insertion {
  using Words = WordsOf<Deck>;

 public:
  // `giving` holds the cards to insert; only its first j places are read.
  Insertion(const char* giving, Actions& actions) : giving_(giving), actions_(actions) {}

  // Inserts giving[j-1], giving[j-2], ... giving[0] into `upper`, the first
  // at every index from p down to 0 (p < 0 inserts nothing). Callers keep
  // 0 <= j, p <= upper.size and upper.size + j <= the record's capacity.
  void run(const Deck& upper, int j, int p) const {
    const Words cards = Words::load(upper.cards);
    if (j == 0)
      actions_.finished(cards, upper.size);
    else
      insert(cards, upper.size, j, p);
  }

 private:
  // The same for a receiving deck of `size` cards held in words.
  void insert(Words upper, int size, int j, int p) const {
    const unsigned char card = static_cast<unsigned char>(giving_[j - 1]);
    if (j == 1) {
      finish(upper, size, card, p);
      return;
    }
    if (j == 2) {
      // The last two cards in one loop nest: the calls of the last level,
      // which make a few decks each, are most of the calls.
      const unsigned char last = static_cast<unsigned char>(giving_[0]);
      for (int i = p; i >= 0; --i) finish(upper.inserted(i, card), size + 1, last, i);
    } else {
      for (int i = p; i >= 0; --i) insert(upper.inserted(i, card), size + 1, j - 1, i);
    }
    actions_.call_ended();
  }

  // The last card, at every index from p down to 0: every deck is finished.
  // Each is made straight from the receiving deck, so that no deck waits
  // for the one before it.
  [[gnu::always_inline]] void finish(Words upper, int size, unsigned char card, int p) const {
    for (int i = p; i >= 0; --i) actions_.finished(upper.inserted(i, card), size + 1);
    actions_.call_ended();
  }

  const char* giving_;
  Actions& actions_;
};

// Every interleaving of two decks: the strictly larger one receives the
// other's cards; on equal counts the lower deck receives.
template <class Deck, class Actions>
void interleave_decks(const Deck& upperdeck, const Deck& lowerdeck, Actions& actions) {
  const Deck& receiving = upperdeck.size > lowerdeck.size ? upperdeck : lowerdeck;
  const Deck& giving = upperdeck.size > lowerdeck.size ? lowerdeck : upperdeck;
  Insertion<Deck, Actions>(giving.cards, actions).run(receiving, giving.size, receiving.size);
}

// Writes every cut of `origdeck` into the caller's arrays: record i - 1 holds
// the first i cards in `upper` and the rest in `lower`, for 1 <= i < size.
template <class Deck>
void divide_deck(const Deck& origdeck, Deck* upper, Deck* lower) {
  for (int i = 1; i < origdeck.size; ++i) {
    for (int c = 0; c < i; ++c) upper[i - 1].cards[c] = origdeck.cards[c];
    upper[i - 1].size = i;
    for (int c = i; c < origdeck.size; ++c) lower[i - 1].cards[c - i] = origdeck.cards[c];
    lower[i - 1].size = origdeck.size - i;
  }
}

// One shuffle's worth of cuts: writes every cut of `origdeck` into the
// caller's arrays and calls interleave_cut(upper part, lower part) for each,
// from the cut with the largest upper part (every card but the last) down to
// the one with a single card on top. A deck of fewer than 2 cards has none.
template <class Deck, class InterleaveCut>
void for_each_cut(const Deck& origdeck, Deck* upper, Deck* lower, InterleaveCut interleave_cut) {
  divide_deck(origdeck, upper, lower);
  for (int cut = origdeck.size - 2; cut >= 0; --cut) interleave_cut(upper[cut], lower[cut]);
}

}  // namespace etudes::deck

#endif
