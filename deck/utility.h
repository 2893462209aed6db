/* The card deck record of the shuffling enumerations and its printing.
 *
 * A CardDeck holds up to DECK_CAPACITY cards, one character each, with
 * cards[0] the top of the deck. Each deliverable fixes the capacity when it
 * is built: 20 by default (shuffle_demo, deck_shuffle), 13 for
 * interleave_demo and 8 for repeat_shuffle (compile with -DDECK_CAPACITY=8;
 * the pkg-config file and the CMake target etudes::repeat_shuffle say so). */
#ifndef ETUDES_DECK_UTILITY_H
#define ETUDES_DECK_UTILITY_H

#ifndef DECK_CAPACITY
#define DECK_CAPACITY 20
#endif

#if DECK_CAPACITY < 1
#error "DECK_CAPACITY must be at least 1"
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* Default visibility whatever the compiler flags: the shared library exports
 * these names, and a program built with -fvisibility=hidden still reaches
 * them (and exports the hooks it defines to the library). */
#pragma GCC visibility push(default)

typedef struct CardDeck {
  char cards[DECK_CAPACITY]; /* the cards; places from size on mean nothing */
  int size;                  /* cards in use, 0 to DECK_CAPACITY */
} CardDeck;

/* Writes the deck to standard output as one line: "[", cards[0] to
 * cards[size-1], "]" and a line feed ("[]" for a count of 0 or less).
 * The deck_shuffle and repeat_shuffle modules call it for every finished
 * deck and define no body for it: the program that links them does. */
void printDeck(CardDeck deck);

/* Writes "upper deck:", the upper deck's line, " === lower deck: ", the
 * lower deck's line and an empty line to standard output. */
void print2Deck(CardDeck upperdeck, CardDeck lowerdeck);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
