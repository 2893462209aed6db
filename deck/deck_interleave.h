/* deck_interleave: every interleaving of two decks of a 13-card record, each
 * printed through printDeck, with a counter digit written at the end of every
 * call of help that inserts a card. Built into interleave_demo. */
#ifndef ETUDES_DECK_INTERLEAVE_H
#define ETUDES_DECK_INTERLEAVE_H

#include "utility.h"

#if DECK_CAPACITY != 13
#error "deck_interleave works on 13-card decks: compile with -DDECK_CAPACITY=13"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prints every interleaving of the two decks that keeps each deck's own
 * order; the strictly larger deck receives the other's cards, on equal
 * counts the lower deck. Together at most 13 cards. */
void interleave(CardDeck upperdeck, CardDeck lowerdeck);

/* Inserts lowerdeck.cards[j-1] down to [0] into upperdeck, the first at
 * every index from p down to 0, and prints each finished deck; a call with
 * j != 0 writes the digit 1 (no line feed) just before it returns. Callers
 * keep 0 <= j <= lowerdeck.size, p <= upperdeck.size, upperdeck.size + j <= 13. */
void help(CardDeck upperdeck, CardDeck lowerdeck, int j, int p);

#ifdef __cplusplus
}
#endif

#endif
