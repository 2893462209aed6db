/* Links repeat_shuffle from C: two shuffles of A, 2 give A2, 2A, 2A, A2. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "repeat_shuffle.h"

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
  static const char* const expected[] = {"A2", "2A", "2A", "A2"};
  CardDeck deck = {{'A', '2'}, 2};
  int i;
  if (sizeof deck.cards != 8) {
    printf("repeat_shuffle: the record has %d places, expected 8\n", (int)sizeof deck.cards);
    return 1;
  }
  errno = 0;
  repeatShuffle(deck, 2);
  if (errno != 0 || lines != 4) {
    printf("repeat_shuffle: %d decks (errno %d), expected 4\n", lines, errno);
    return 1;
  }
  for (i = 0; i < 4; ++i) {
    if (strcmp(seen[i], expected[i]) != 0) {
      printf("repeat_shuffle: deck %d is %s, expected %s\n", i + 1, seen[i], expected[i]);
      return 1;
    }
  }
  printf("repeat_shuffle: ok (C)\n");
  return 0;
}
