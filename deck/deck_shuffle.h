/* deck_shuffle: every outcome of one riffle shuffle of a deck of up to 20
 * cards, each printed as one line through printDeck, which the program that
 * links this module supplies. */
#ifndef ETUDES_DECK_SHUFFLE_H
#define ETUDES_DECK_SHUFFLE_H

#include "utility.h"

#if DECK_CAPACITY != 20
#error "deck_shuffle works on 20-card decks: leave DECK_CAPACITY at its default of 20"
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

/* Writes every cut of origdeck into the caller's arrays, which hold at least
 * origdeck.size - 1 records each: record i - 1 gets the first i cards in
 * upperdeck and the rest in lowerdeck. Fewer than 2 cards write nothing. */
void divideDeck(CardDeck origdeck, CardDeck* upperdeck, CardDeck* lowerdeck);

/* Prints every interleaving of the two decks that keeps each deck's own
 * order, C(m+n, m) lines; the strictly larger deck receives the other's
 * cards, on equal counts the lower deck. Together at most 20 cards. */
void interleave(CardDeck upperdeck, CardDeck lowerdeck);

/* Prints every completion of a partial interleaving: inserts
 * lowerdeck.cards[j-1] down to [0] into upperdeck, the first at every index
 * from p down to 0. Callers keep 0 <= j <= lowerdeck.size, p <= upperdeck.size
 * and upperdeck.size + j <= 20. */
void help(CardDeck upperdeck, CardDeck lowerdeck, int j, int p);

/* Prints every outcome of one riffle shuffle of origdeck, 2^n - 2 lines for
 * n >= 2 cards, none for fewer. Uses two heap arrays that it releases before
 * returning; when they cannot be had it prints nothing and sets errno to
 * ENOMEM (errno is left alone otherwise). */
void shuffle(CardDeck origdeck);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
