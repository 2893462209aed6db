// Deck records for the module tests: made from text, read back as text, and
// the decks that a test's printDeck receives. Include it after the module's
// header: CardDeck has the capacity that the module under test was built for.
#ifndef ETUDES_TESTS_DECK_RECORDS_H
#define ETUDES_TESTS_DECK_RECORDS_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_fail.h"

namespace deck_test {

using Lines = std::vector<std::string>;

// A record holding `cards`, its unused places filled with '?'.
inline CardDeck make_deck(const std::string& cards) {
  CardDeck deck;
  std::memset(deck.cards, '?', sizeof deck.cards);
  std::memcpy(deck.cards, cards.data(), cards.size());
  deck.size = static_cast<int>(cards.size());
  return deck;
}

inline std::string cards_of(const CardDeck& deck) {
  return std::string(deck.cards, static_cast<std::size_t>(deck.size < 0 ? 0 : deck.size));
}

// The decks printed so far; a test's printDeck appends to it.
inline Lines printed;

// The decks that f() prints.
template <class F>
Lines printed_by(F f) {
  printed.clear();
  f();
  return printed;
}

// Fails each heap allocation that f() makes, in turn: each time nothing at
// all may be printed, errno must say ENOMEM and no block may be left behind.
// Afterwards f() must print its whole enumeration again.
template <class F>
void expect_heap_failure_prints_nothing(F f) {
  alloc_fail_off();
  const std::size_t full = printed_by(f).size();
  const long allocations = alloc_count();
  ASSERT_GT(allocations, 0);
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("failing allocation " + std::to_string(n));
    const long live = alloc_live_blocks();
    alloc_fail_nth(n);
    errno = 0;
    const Lines lines = printed_by(f);
    EXPECT_FALSE(alloc_fail_pending());
    alloc_fail_off();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
  errno = 0;
  EXPECT_EQ(printed_by(f).size(), full);
  EXPECT_EQ(errno, 0);
}

}  // namespace deck_test

#endif
