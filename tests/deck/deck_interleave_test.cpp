// deck_interleave: the 13-card generation, whose help writes a counter digit
// at the end of every call that inserts a card.
#include "deck_interleave.h"

#include <gtest/gtest.h>

#include <string>

#include "capture_stdout.h"
#include "deck_records.h"
#include "deck_reference.h"

static_assert(DECK_CAPACITY == 13);

namespace {

using deck_test::make_deck;

TEST(Interleave13, CounterDigitsFollowEachInsertingCall) {
  struct Case {
    const char* upper;
    const char* lower;
    const char* output;
  };
  const Case cases[] = {
      {"A2", "34", "[34A2]\n[3A42]\n[A342]\n1[3A24]\n[A324]\n1[A234]\n11"},
      {"7", "A23", "[A237]\n[A273]\n[A723]\n[7A23]\n1"},
      {"A", "", "[A]\n"},  // nothing to insert: no counter either
      {"", "", "[]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.upper) + " | " + c.lower);
    EXPECT_EQ(capture_stdout([&] { interleave(make_deck(c.upper), make_deck(c.lower)); }), c.output);
  }
}

TEST(Help13, NegativeHighestIndexStillWritesItsCounter) {
  EXPECT_EQ(capture_stdout([] { help(make_deck("A2"), make_deck("3"), 1, -1); }), "1");
  EXPECT_EQ(capture_stdout([] { help(make_deck("A2"), make_deck("3"), 0, 2); }), "[A2]\n");
}

TEST(Interleave13, FillsTheWholeCapacity) {
  const std::string out = capture_stdout([] { interleave(make_deck("ABCDEF"), make_deck("ghijklm")); });
  // One digit per call that inserts a card: the calls with d cards already
  // inserted are the non-increasing index sequences of length d up to 7, that
  // is C(7 + d, d), and 1 + 8 + 36 + 120 + 330 + 792 = 1287.
  std::string decks;
  std::size_t digits = 0;
  for (char c : out) {
    if (c == '1')
      ++digits;
    else
      decks += c;
  }
  EXPECT_EQ(digits, 1287u);
  EXPECT_EQ(decks.size(), 1716u * 16);  // C(13, 6) lines of 16 bytes
  std::string expected;
  for (const std::string& deck : deck_reference::interleavings("ABCDEF", "ghijklm"))
    expected += "[" + deck + "]\n";
  EXPECT_EQ(decks, expected);
  EXPECT_EQ(decks.substr(0, 16), "[ghijklmABCDEF]\n");
  EXPECT_EQ(out.substr(out.size() - 22), "[ABCDEFghijklm]\n111111");
}

}  // namespace
