// k successive riffle shuffles of an 8-card deck, depth first: each finished
// interleaving is shuffled again with one shuffle fewer, and only the
// outcomes of the last shuffle are printed.
//
// Every shuffle level needs a pair of cut arrays. They are all obtained in
// one block by the outermost call, before the first line is printed, so a
// heap failure can never cut an enumeration short in the middle: either the
// whole enumeration is printed or nothing is.
#include "repeat_shuffle.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "insertion.h"

namespace {

// The cuts of the deck that one shuffle level is working on.
struct CutPair {
  CardDeck upper[DECK_CAPACITY];
  CardDeck lower[DECK_CAPACITY];
};

class RepeatedShuffle;

using Words = etudes::deck::WordsOf<CardDeck>;

// The last shuffle: every finished interleaving is an outcome, printed.
struct PrintEach {
  void finished(const Words& cards, int size) const { printDeck(cards.to_deck<CardDeck>(size)); }
  void call_ended() const {}
};

// Before the last shuffle: a finished interleaving is the deck of the next.
struct ShuffleAgain {
  const RepeatedShuffle& repeat;
  int k;  // shuffles left after the one that finished the deck, at least 1
  void finished(const Words& cards, int size) const;
  void call_ended() const {}
};

class RepeatedShuffle {
 public:
  // levels[s - 1] holds the cuts while s shuffles are left to do.
  explicit RepeatedShuffle(CutPair* levels) : levels_(levels) {}

  void shuffle_deck(const CardDeck& deck, int k) const {
    if (k < 0) return;
    if (k == 0) {
      printDeck(deck);
      return;
    }
    if (deck.size < 2) return;  // no cut
    CutPair& cuts = levels_[k - 1];
    etudes::deck::for_each_cut(
        deck, cuts.upper, cuts.lower,
        [&](const CardDeck& upper, const CardDeck& lower) { interleave_parts(upper, lower, k); });
  }

  void interleave_parts(const CardDeck& upperdeck, const CardDeck& lowerdeck, int k) const {
    with_actions(k,
                 [&](const auto& actions) { etudes::deck::interleave_decks(upperdeck, lowerdeck, actions); });
  }

  void insert(const CardDeck& upperdeck, const CardDeck& lowerdeck, int j, int p, int k) const {
    with_actions(k, [&](const auto& actions) {
      etudes::deck::Insertion<CardDeck, std::remove_reference_t<decltype(actions)>>(lowerdeck.cards, actions)
          .run(upperdeck, j, p);
    });
  }

 private:
  // Runs run(actions) with what becomes of a deck that this shuffle
  // finishes with k shuffles left, this one included; with none left (k < 1)
  // nothing does, and nothing is run: no deck would be printed.
  template <class Run>
  void with_actions(int k, Run run) const {
    if (k == 1) {
      run(PrintEach());
    } else if (k > 1) {
      run(ShuffleAgain{*this, k - 1});
    }
  }

  CutPair* levels_;
};

void ShuffleAgain::finished(const Words& cards, int size) const {
  repeat.shuffle_deck(cards.to_deck<CardDeck>(size), k);
}

// Runs enumerate(repeat) with the cut arrays for `levels` shuffles, obtained
// before anything is printed and released afterwards. Prints nothing and
// sets errno when they cannot be had.
template <class Enumerate>
void with_levels(int levels, Enumerate enumerate) {
  if (levels <= 0) {
    enumerate(RepeatedShuffle(nullptr));
    return;
  }
  if (levels > REPEAT_SHUFFLE_MAX_K) {
    errno = EINVAL;
    return;
  }
  auto* block = static_cast<CutPair*>(std::malloc(static_cast<std::size_t>(levels) * sizeof(CutPair)));
  if (!block) {
    errno = ENOMEM;
    return;
  }
  enumerate(RepeatedShuffle(block));
  std::free(block);
}

// The shuffles still needed once a deck of `cards` cards is finished with
// k shuffles left: none when the deck has no cut or nothing is left.
int levels_after(int cards, int k) { return cards >= 2 && k > 1 ? k - 1 : 0; }

}  // namespace

extern "C" {

void repeatShuffle(CardDeck origdeck, int k) {
  const int levels = origdeck.size >= 2 && k > 0 ? k : 0;
  with_levels(levels, [&](const RepeatedShuffle& repeat) { repeat.shuffle_deck(origdeck, k); });
}

void divideDeck(CardDeck origdeck, CardDeck* upperdeck, CardDeck* lowerdeck) {
  etudes::deck::divide_deck(origdeck, upperdeck, lowerdeck);
}

void interleave(CardDeck upperdeck, CardDeck lowerdeck, int k) {
  with_levels(levels_after(upperdeck.size + lowerdeck.size, k),
              [&](const RepeatedShuffle& repeat) { repeat.interleave_parts(upperdeck, lowerdeck, k); });
}

void help(CardDeck upperdeck, CardDeck lowerdeck, int j, int p, int k) {
  with_levels(levels_after(upperdeck.size + j, k),
              [&](const RepeatedShuffle& repeat) { repeat.insert(upperdeck, lowerdeck, j, p, k); });
}

}  // extern "C"
