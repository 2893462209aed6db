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
//   void finished(const Deck& deck);  // the receiving deck holds every card
//   void call_ended();                // a call with j > 0 ends
#ifndef ETUDES_DECK_INSERTION_H
#define ETUDES_DECK_INSERTION_H

namespace etudes::deck {

template <class Deck, class Actions>
class Insertion {
 public:
  // `giving` holds the cards to insert; only its first j places are read.
  Insertion(const char* giving, Actions& actions) : giving_(giving), actions_(actions) {}

  // Inserts giving[j-1], giving[j-2], ... giving[0] into `upper`, the first
  // at every index from p down to 0 (p < 0 inserts nothing). Callers keep
  // 0 <= j, p <= upper.size and upper.size + j <= the record's capacity.
  void run(const Deck& upper, int j, int p) const {
    if (j == 0) {
      actions_.finished(upper);
      return;
    }
    if (p >= 0) {
      const char card = giving_[j - 1];
      // Start with the card at index p, the receiving deck's cards from p on
      // one place further back ...
      Deck temp = upper;
      temp.size = upper.size + 1;
      for (int q = upper.size; q > p; --q) temp.cards[q] = upper.cards[q - 1];
      temp.cards[p] = card;
      next(temp, j - 1, p);
      // ... then move it one place to the front at a time: the card it
      // passes goes back to its old index + 1.
      for (int i = p - 1; i >= 0; --i) {
        temp.cards[i + 1] = upper.cards[i];
        temp.cards[i] = card;
        next(temp, j - 1, i);
      }
    }
    actions_.call_ended();
  }

 private:
  // The deck with the last card inserted is finished: hand it on without
  // another call (the output's hot path).
  void next(const Deck& deck, int j, int p) const {
    if (j == 0)
      actions_.finished(deck);
    else
      run(deck, j, p);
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
