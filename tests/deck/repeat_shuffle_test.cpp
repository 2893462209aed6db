// repeat_shuffle: k successive shuffles of 8-card decks, checked against the
// documented examples and a reference enumeration, and the all-or-nothing
// behaviour when the heap fails.
#include "repeat_shuffle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "deck_records.h"
#include "deck_reference.h"

static_assert(DECK_CAPACITY == 8);

using deck_test::cards_of;
using deck_test::Lines;
using deck_test::make_deck;
using deck_test::printed_by;

extern "C" void printDeck(CardDeck deck) { deck_test::printed.push_back(cards_of(deck)); }

namespace {

TEST(RepeatShuffle, DocumentedExamples) {
  EXPECT_EQ(printed_by([] { repeatShuffle(make_deck("A2"), 2); }), (Lines{"A2", "2A", "2A", "A2"}));
  EXPECT_EQ(printed_by([] { repeatShuffle(make_deck("A23"), 1); }),
            (Lines{"A23", "A32", "3A2", "23A", "2A3", "A23"}));
  const Lines twice = printed_by([] { repeatShuffle(make_deck("A23"), 2); });
  ASSERT_EQ(twice.size(), 36u);
  EXPECT_EQ(Lines(twice.begin(), twice.begin() + 12),
            (Lines{"A23", "A32", "3A2", "23A", "2A3", "A23", "A32", "A23", "2A3", "32A", "3A2", "A32"}));
}

// No shuffle needs no cut array: the deck is printed even when the heap
// fails every allocation.
TEST(RepeatShuffle, NoShuffleLeftPrintsTheDeckItself) {
  for (const char* cards : {"", "A", "A2345678"}) {
    alloc_fail_from(1);
    errno = 0;
    EXPECT_EQ(printed_by([&] { repeatShuffle(make_deck(cards), 0); }), Lines{cards});
    alloc_fail_off();
    EXPECT_EQ(errno, 0);
  }
}

TEST(RepeatShuffle, NothingToPrint) {
  struct Case {
    const char* cards;
    int k;
  };
  const Case cases[] = {{"A2", -1}, {"A2", INT_MIN}, {"", 1}, {"A", 1}, {"A", 3}, {"A", INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cards) + " k=" + std::to_string(c.k));
    alloc_fail_from(1);  // nothing to enumerate needs no heap either
    errno = 0;
    EXPECT_TRUE(printed_by([&] { repeatShuffle(make_deck(c.cards), c.k); }).empty());
    alloc_fail_off();
    EXPECT_EQ(errno, 0);
  }
}

TEST(RepeatShuffle, MatchesTheReferenceAndCounts) {
  struct Case {
    const char* cards;
    int k;
    std::size_t lines;  // (2^n - 2)^k
  };
  const Case cases[] = {{"A2", 5, 32},     {"A23", 3, 216},   {"A234", 2, 196},
                        {"A2345", 2, 900}, {"A23456", 1, 62}, {"A2345678", 1, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cards) + " k=" + std::to_string(c.k));
    const Lines lines = printed_by([&] { repeatShuffle(make_deck(c.cards), c.k); });
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines, deck_reference::repeated(c.cards, c.k));
  }
  EXPECT_EQ(printed_by([] { repeatShuffle(make_deck("A2345678"), 2); }).size(), 254u * 254u);
}

TEST(RepeatShuffle, InterleaveAndHelpShuffleEachFinishedDeckAgain) {
  // k = 1: the finished interleavings themselves.
  EXPECT_EQ(printed_by([] { interleave(make_deck("A2"), make_deck("3"), 1); }), (Lines{"A23", "A32", "3A2"}));
  // k = 2: every finished interleaving shuffled once more.
  Lines expected;
  for (const std::string& deck : deck_reference::interleavings("A2", "3")) {
    const Lines more = deck_reference::shuffles(deck);
    expected.insert(expected.end(), more.begin(), more.end());
  }
  EXPECT_EQ(printed_by([] { interleave(make_deck("A2"), make_deck("3"), 2); }), expected);
  EXPECT_EQ(printed_by([] { help(make_deck("A24"), make_deck("34"), 1, 2, 1); }),
            (Lines{"A234", "A324", "3A24"}));
  EXPECT_TRUE(printed_by([] { help(make_deck("A2"), make_deck("3"), 1, 2, 0); }).empty());
  EXPECT_TRUE(printed_by([] { help(make_deck("A2"), make_deck("3"), 1, -1, 1); }).empty());
}

TEST(DivideDeck, WritesEveryCut) {
  CardDeck upper[DECK_CAPACITY], lower[DECK_CAPACITY];
  for (CardDeck& d : upper) d = make_deck("x");
  for (CardDeck& d : lower) d = make_deck("x");
  divideDeck(make_deck("A234"), upper, lower);
  const char* uppers[] = {"A", "A2", "A23", "x"};
  const char* lowers[] = {"234", "34", "4", "x"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cards_of(upper[i]), uppers[i]);
    EXPECT_EQ(cards_of(lower[i]), lowers[i]);
  }
}

TEST(RepeatShuffle, RefusesMoreShufflesThanItCanEverFinish) {
  // interleave and help finish the first shuffle themselves, so they refuse
  // from one shuffle more.
  struct Case {
    const char* name;
    int k;
    void (*run)(int k);
  };
  const Case cases[] = {
      {"repeatShuffle", REPEAT_SHUFFLE_MAX_K + 1, [](int k) { repeatShuffle(make_deck("A2"), k); }},
      {"repeatShuffle", INT_MAX, [](int k) { repeatShuffle(make_deck("A2"), k); }},
      {"interleave", REPEAT_SHUFFLE_MAX_K + 2, [](int k) { interleave(make_deck("A"), make_deck("2"), k); }},
      {"help", INT_MAX, [](int k) { help(make_deck("A"), make_deck("2"), 1, 1, k); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " k=" + std::to_string(c.k));
    alloc_fail_off();
    errno = 0;
    EXPECT_TRUE(printed_by([&] { c.run(c.k); }).empty());
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(alloc_count(), 0);
  }
}

// Failing each allocation of a whole enumeration in turn: nothing at all is
// printed (never a part of the enumeration), errno says ENOMEM, and no block
// is left behind.
TEST(RepeatShuffle, HeapFailurePrintsNothingAndLeaksNothing) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"repeatShuffle k=1", [] { repeatShuffle(make_deck("A23"), 1); }},
      {"repeatShuffle k=3", [] { repeatShuffle(make_deck("A23"), 3); }},
      {"interleave k=3", [] { interleave(make_deck("A2"), make_deck("3"), 3); }},
      {"help k=2", [] { help(make_deck("A2"), make_deck("3"), 1, 2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deck_test::expect_heap_failure_prints_nothing(c.run);
  }
}

}  // namespace
