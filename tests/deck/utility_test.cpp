// utility: the line that printDeck writes for a deck, print2Deck's labelled
// pair, and the end of the program at the first write that fails.
#include "utility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_stdout.h"
#include "program.h"

namespace {

CardDeck make_deck(const char* cards, int size) {
  CardDeck deck;
  std::memset(deck.cards, '?', sizeof deck.cards);
  std::memcpy(deck.cards, cards, std::strlen(cards));
  deck.size = size;
  return deck;
}

TEST(PrintDeck, WritesOneLinePerDeck) {
  struct Case {
    const char* cards;
    int size;
    const char* line;
  };
  const Case cases[] = {
      {"A23", 3, "[A23]\n"},
      {"", 0, "[]\n"},
      {"A23", 0, "[]\n"},
      {"A23", -5, "[]\n"},
      {"789", 1, "[7]\n"},  // places beyond the count are never written
      {"A23456789TJQKabcdefg", 20, "[A23456789TJQKabcdefg]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(capture_stdout([&] { printDeck(make_deck(c.cards, c.size)); }), c.line);
  }
}

TEST(Print2Deck, LabelsBothDecksAndEndsWithAnEmptyLine) {
  EXPECT_EQ(capture_stdout([] { print2Deck(make_deck("A", 1), make_deck("23", 2)); }),
            "upper deck:[A]\n === lower deck: [23]\n\n");
}

// Unbuffered, so that every line is a write of its own: the first one that
// fails ends the program, and the second deck is never tried.
TEST(PrintDeckDeathTest, EndsTheProgramAtTheFirstFailedWrite) {
  static const etudes::toolkit::Program program{"utility_test", "", ""};
  EXPECT_EXIT(
      {
        if (!std::freopen("/dev/full", "w", stdout)) std::abort();
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        std::exit(etudes::toolkit::run_program(program, 0, nullptr, [](int, char**) {
          printDeck(make_deck("A2", 2));
          std::fputs("printed past a failed write\n", stderr);
          return 0;
        }));
      },
      testing::ExitedWithCode(1),
      "^utility_test: cannot write to standard output: No space left on device\n$");
}

}  // namespace
