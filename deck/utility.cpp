// Printing of the card deck record, built into both demonstration programs
// (each with its own capacity): the first failed write to standard output
// ends the program.
#include "utility.h"

#include <cstdio>
#include <cstring>

#include "program.h"

namespace {

// The number of cards to print: none for a count of 0 or less, and never
// more than the record holds.
int printed_count(const CardDeck& deck) {
  if (deck.size <= 0) return 0;
  return deck.size < DECK_CAPACITY ? deck.size : DECK_CAPACITY;
}

}  // namespace

extern "C" {

void printDeck(CardDeck deck) {
  // The whole line goes to the stream in one write.
  char line[DECK_CAPACITY + 3];
  const int n = printed_count(deck);
  line[0] = '[';
  std::memcpy(line + 1, deck.cards, static_cast<std::size_t>(n));
  line[n + 1] = ']';
  line[n + 2] = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(n) + 3, stdout);
  etudes::toolkit::exit_if_stdout_failed();
}

void print2Deck(CardDeck upperdeck, CardDeck lowerdeck) {
  flockfile(stdout);
  std::fputs("upper deck:", stdout);
  printDeck(upperdeck);
  std::fputs(" === lower deck: ", stdout);
  printDeck(lowerdeck);
  putc_unlocked('\n', stdout);
  funlockfile(stdout);
}

}  // extern "C"
