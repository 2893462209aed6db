/* repeat_shuffle: every outcome of k successive riffle shuffles of a deck of
 * up to 8 cards, each printed as one line through printDeck, which the
 * program that links this module supplies. The record has 8 places: compile
 * with -DDECK_CAPACITY=8 (pkg-config's etudes-repeat_shuffle and the CMake
 * target etudes::repeat_shuffle add it). */
#ifndef ETUDES_REPEAT_SHUFFLE_H
#define ETUDES_REPEAT_SHUFFLE_H

#ifndef DECK_CAPACITY
#define DECK_CAPACITY 8
#endif

#include "utility.h"

#if DECK_CAPACITY != 8
#error "repeat_shuffle works on 8-card decks: compile with -DDECK_CAPACITY=8"
#endif

/* The largest number of shuffles enumerated. Even two cards give 2^k lines,
 * so no larger k could ever finish, and each shuffle deepens the recursion. */
#define REPEAT_SHUFFLE_MAX_K 1000

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

/* Prints every outcome of k shuffles of origdeck: (2^n - 2)^k lines for
 * n >= 2 cards, the deck itself once for k = 0, nothing for k < 0 or for
 * fewer than 2 cards with k >= 1. Obtains the cut arrays for all k shuffles
 * from the heap before it prints anything and releases them before it
 * returns. Prints nothing and sets errno to ENOMEM when the heap cannot
 * supply them, to EINVAL when k > REPEAT_SHUFFLE_MAX_K; errno is left alone
 * otherwise. */
void repeatShuffle(CardDeck origdeck, int k);

/* Writes every cut of origdeck into the caller's arrays, which hold at least
 * origdeck.size - 1 records each: record i - 1 gets the first i cards in
 * upperdeck and the rest in lowerdeck. Fewer than 2 cards write nothing. */
void divideDeck(CardDeck origdeck, CardDeck* upperdeck, CardDeck* lowerdeck);

/* For every interleaving of the two decks (as in deck_shuffle: the strictly
 * larger deck receives, on equal counts the lower deck), prints every outcome
 * of k - 1 further shuffles of it. Heap use and failure as repeatShuffle with
 * k - 1 shuffles. */
void interleave(CardDeck upperdeck, CardDeck lowerdeck, int k);

/* Inserts lowerdeck.cards[j-1] down to [0] into upperdeck, the first at every
 * index from p down to 0, and prints every outcome of k - 1 further shuffles
 * of each finished deck. Callers keep 0 <= j <= lowerdeck.size,
 * p <= upperdeck.size and upperdeck.size + j <= 8. Heap use and failure as
 * repeatShuffle with k - 1 shuffles. */
void help(CardDeck upperdeck, CardDeck lowerdeck, int j, int p, int k);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
