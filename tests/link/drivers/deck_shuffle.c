/* Links deck_shuffle from C: shuffles A, 2, 3 and checks the six decks. */
#include <stdio.h>
#include <string.h>

#include "deck_shuffle.h"

static char seen[8][DECK_CAPACITY + 1];
static int lines = 0;

void printDeck(CardDeck deck) {
  if (lines < 8 && deck.size >= 0 && deck.size <= DECK_CAPACITY) {
    memcpy(seen[lines], deck.cards, (size_t)deck.size);
    seen[lines][deck.size] = '\0';
  }
  ++lines;
}

int main(void) {
  static const char* const expected[] = {"A23", "A32", "3A2", "23A", "2A3", "A23"};
  CardDeck deck = {{'A', '2', '3'}, 3};
  int i;
  shuffle(deck);
  if (lines != 6) {
    printf("deck_shuffle: %d decks, expected 6\n", lines);
    return 1;
  }
  for (i = 0; i < 6; ++i) {
    if (strcmp(seen[i], expected[i]) != 0) {
      printf("deck_shuffle: deck %d is %s, expected %s\n", i + 1, seen[i], expected[i]);
      return 1;
    }
  }
  printf("deck_shuffle: ok (C)\n");
  return 0;
}
