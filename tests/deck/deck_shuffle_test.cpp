// deck_shuffle: interleavings, cuts and shuffles of 20-card decks, checked
// against the documented examples and a reference enumeration, and the
// shuffle's behaviour when the heap fails.
#include "deck_shuffle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "deck_records.h"
#include "deck_reference.h"

using deck_test::cards_of;
using deck_test::Lines;
using deck_test::make_deck;
using deck_test::printed_by;

extern "C" void printDeck(CardDeck deck) { deck_test::printed.push_back(cards_of(deck)); }

namespace {

TEST(Interleave, DocumentedExamples) {
  struct Case {
    const char* upper;
    const char* lower;
    Lines expected;
  };
  const Case cases[] = {
      {"A", "2", {"2A", "A2"}},
      {"A2", "3", {"A23", "A32", "3A2"}},
      {"A", "23", {"23A", "2A3", "A23"}},
      {"A2", "34", {"34A2", "3A42", "A342", "3A24", "A324", "A234"}},
      {"A23",
       "45",
       {"A2345", "A2435", "A4235", "4A235", "A2453", "A4253", "4A253", "A4523", "4A523", "45A23"}},
      {"A", "", {"A"}},
      {"", "", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.upper) + " | " + c.lower);
    EXPECT_EQ(printed_by([&] { interleave(make_deck(c.upper), make_deck(c.lower)); }), c.expected);
  }
}

// Every pair of deck sizes with m + n <= 8: C(m+n, m) distinct merges that
// keep each deck's order, in the documented order.
TEST(Interleave, EverySmallPairMatchesTheReference) {
  const std::string upper_cards = "ABCDEFGH", lower_cards = "12345678";
  for (std::size_t m = 0; m <= 8; ++m) {
    for (std::size_t n = 0; m + n <= 8; ++n) {
      const std::string upper = upper_cards.substr(0, m), lower = lower_cards.substr(0, n);
      SCOPED_TRACE("upper " + upper + ", lower " + lower);
      const Lines lines = printed_by([&] { interleave(make_deck(upper), make_deck(lower)); });
      EXPECT_EQ(lines, deck_reference::interleavings(upper, lower));
      EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
      for (const std::string& line : lines) EXPECT_TRUE(deck_reference::is_merge(line, upper, lower)) << line;
    }
  }
}

// Decks of 17 to 20 cards, every card place of the record in play.
TEST(Interleave, LargeDecksMatchTheReference) {
  struct Case {
    std::string upper, lower;
  };
  const Case cases[] = {{"ABCDEFGHIJKLMNOPQ", "xyz"},
                        {"xy", "ABCDEFGHIJKLMNOPQR"},
                        {"ABCDEFGHIJKLMN", "uvwxyz"},
                        {"ABCDEFGHIJKLMNOPQRS", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upper + " | " + c.lower);
    const Lines lines = printed_by([&] { interleave(make_deck(c.upper), make_deck(c.lower)); });
    EXPECT_EQ(lines, deck_reference::interleavings(c.upper, c.lower));
  }
}

TEST(Interleave, FillsTheWholeCapacity) {
  const std::string upper = "ABCDEFGHIJ", lower = "0123456789";
  const Lines lines = printed_by([&] { interleave(make_deck(upper), make_deck(lower)); });
  ASSERT_EQ(lines.size(), 184756u);  // C(20, 10)
  EXPECT_EQ(lines.front(), lower + upper);
  EXPECT_EQ(lines.back(), upper + lower);
}

TEST(Help, CompletesAPartialInterleaving) {
  // The giving deck's last card, 4, went in at index 2: only 3 is still to
  // insert, in front of it, at index 2 down to 0.
  EXPECT_EQ(printed_by([] { help(make_deck("A24"), make_deck("34"), 1, 2); }),
            (Lines{"A234", "A324", "3A24"}));
  // With p = 1 the card may only go to index 1 or 0.
  EXPECT_EQ(printed_by([] { help(make_deck("A24"), make_deck("3"), 1, 1); }), (Lines{"A324", "3A24"}));
}

TEST(Help, NegativeHighestIndexPrintsNothing) {
  EXPECT_TRUE(printed_by([] { help(make_deck("A2"), make_deck("3"), 1, -1); }).empty());
}

TEST(DivideDeck, WritesEveryCutAndNothingMore) {
  CardDeck upper[DECK_CAPACITY], lower[DECK_CAPACITY];
  for (CardDeck& d : upper) d = make_deck("untouched");
  for (CardDeck& d : lower) d = make_deck("untouched");
  divideDeck(make_deck("A234"), upper, lower);
  const char* uppers[] = {"A", "A2", "A23"};
  const char* lowers[] = {"234", "34", "4"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cards_of(upper[i]), uppers[i]);
    EXPECT_EQ(cards_of(lower[i]), lowers[i]);
  }
  for (int i = 3; i < DECK_CAPACITY; ++i) {
    EXPECT_EQ(cards_of(upper[i]), "untouched");
    EXPECT_EQ(cards_of(lower[i]), "untouched");
  }
  CardDeck one_upper = make_deck("untouched"), one_lower = make_deck("untouched");
  divideDeck(make_deck("A"), &one_upper, &one_lower);
  EXPECT_EQ(cards_of(one_upper), "untouched");
  EXPECT_EQ(cards_of(one_lower), "untouched");
}

TEST(Shuffle, DocumentedExamples) {
  EXPECT_EQ(printed_by([] { shuffle(make_deck("A2")); }), (Lines{"2A", "A2"}));
  EXPECT_EQ(printed_by([] { shuffle(make_deck("A23")); }), (Lines{"A23", "A32", "3A2", "23A", "2A3", "A23"}));
  EXPECT_EQ(printed_by([] { shuffle(make_deck("A234")); }),
            (Lines{"A234", "A243", "A423", "4A23", "34A2", "3A42", "A342", "3A24", "A324", "A234", "234A",
                   "23A4", "2A34", "A234"}));
  EXPECT_TRUE(printed_by([] { shuffle(make_deck("")); }).empty());
  EXPECT_TRUE(printed_by([] { shuffle(make_deck("A")); }).empty());
}

TEST(Shuffle, PrintsTwoToTheNMinusTwoLinesInTheReferenceOrder) {
  const std::string suit = "A23456789TJQKabcdefg";
  for (std::size_t n = 2; n <= 12; ++n) {
    const std::string deck = suit.substr(0, n);
    SCOPED_TRACE(deck);
    const Lines lines = printed_by([&] { shuffle(make_deck(deck)); });
    EXPECT_EQ(lines.size(), (std::size_t{1} << n) - 2);
    EXPECT_EQ(lines, deck_reference::shuffles(deck));  // past 8 cards: a record's second word
  }
}

// Failing each of the shuffle's allocations in turn: nothing is printed,
// errno says ENOMEM, and no block is left behind.
TEST(Shuffle, HeapFailurePrintsNothingAndLeaksNothing) {
  deck_test::expect_heap_failure_prints_nothing([] { shuffle(make_deck("A234")); });
}

}  // namespace
