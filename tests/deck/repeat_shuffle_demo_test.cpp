// repeat_shuffle_demo as a process: the documented outcomes, the bad-input
// table, and the failures it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_output.h"
#include "process.h"

namespace {

using deck_test::failing_sinks;
using deck_test::FailingSink;
using deck_test::run_into;
using etudes::test::matches_golden;
using etudes::test::run;
using etudes::test::RunOptions;

const std::string golden = TEST_SOURCE_DIR "/golden";

TEST(RepeatShuffleDemo, DocumentedOutcomes) {
  struct Case {
    const char* golden;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"repeat_a2_k2", {"A2", "2"}},
      {"repeat_a23_k1", {"A23", "1"}},
      {"repeat_a23_k1", {"A23", "001"}},
      {"repeat_empty_k0", {"", "0"}},  // no shuffle: the deck itself, here of no card
      {"repeat_nothing", {"A", "3"}},  // no cut: nothing at all
      {"repeat_nothing", {"A", "1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    EXPECT_TRUE(matches_golden(run(REPEAT_SHUFFLE_DEMO_PATH, c.args), golden, c.golden));
  }
}

TEST(RepeatShuffleDemo, EightCardsTwiceGiveEverySecondShuffle) {
  const auto r = run(REPEAT_SHUFFLE_DEMO_PATH, {"A2345678", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), 254u * 254u * 11u);  // (2^8 - 2)^2 lines of 11 bytes
  // The first 254 lines shuffle the first outcome, the unchanged deck.
  EXPECT_EQ(r.out.substr(0, 22), "[A2345678]\n[A2345687]\n");
  EXPECT_EQ(r.out.substr(r.out.size() - 11), "[A2345678]\n");
}

// Each case: exit status 2, one line on stderr naming the problem, nothing on stdout.
TEST(RepeatShuffleDemo, BadInput) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {{}, "missing arguments"},
      {{"A2"}, "missing arguments"},
      {{"A2", "1", "x"}, "too many arguments"},
      {{"A23456789", "1"}, "CARDS has more than 8 cards"},
      {{"A23456789TJQK", "0"}, "CARDS has more than 8 cards"},
      {{"A2", ""}, "K is empty"},
      {{"A2", "two"}, "K is not a decimal number"},
      {{"A2", "1x"}, "K is not a decimal number"},
      {{"A2", " 1"}, "K is not a decimal number"},
      {{"A2", "+1"}, "K is not a decimal number"},
      {{"A2", "1.5"}, "K is not a decimal number"},
      {{"A2", "-"}, "K is not a decimal number"},
      {{"A2", "--1"}, "K is not a decimal number"},
      {{"A2", "-1"}, "K must not be negative"},
      {{"A2", "-99999999999999999999999"}, "K must not be negative"},
      {{"A2", "1001"}, "K is out of range (0 to 1000)"},
      {{"A2", "2147483648"}, "K is out of range (0 to 1000)"},
      {{"A2", "99999999999999999999999999999"}, "K is out of range (0 to 1000)"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const auto r = run(REPEAT_SHUFFLE_DEMO_PATH, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("repeat_shuffle_demo: ") + c.problem +
                         " (usage: repeat_shuffle_demo CARDS K)\n");
  }
}

// Six shuffles of eight cards make 254^6 lines, more than any run could
// print: the first failed write has to end the enumeration.
TEST(RepeatShuffleDemo, StopsAtTheFirstFailedWrite) {
  for (const FailingSink& sink : failing_sinks) {
    SCOPED_TRACE(sink.kind);
    const auto r = run_into(sink, REPEAT_SHUFFLE_DEMO_PATH, {"A2345678", "6"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("repeat_shuffle_demo: cannot write to standard output: ") + sink.reason + "\n");
  }
}

// A build of the program whose first heap allocation fails: no line at all.
TEST(RepeatShuffleDemo, ReportsHeapFailureWithoutPrintingAnything) {
  RunOptions options;
  options.env = {{"ETUDES_FAIL_ALLOC", "1"}};
  const auto r = run(REPEAT_SHUFFLE_DEMO_FAILING_ALLOC_PATH, {"A234", "3"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "repeat_shuffle_demo: out of memory\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
