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

TEST(RepeatShuffleDemo, HelpAndVersion) {
  const auto help = run(REPEAT_SHUFFLE_DEMO_PATH, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: repeat_shuffle_demo CARDS K\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);

  const auto version = run(REPEAT_SHUFFLE_DEMO_PATH, {"--version", "A2", "1"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "repeat_shuffle_demo (etudes) " ETUDES_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// `--` ends the options, so a deck may begin with '-'.
TEST(RepeatShuffleDemo, DoubleDashEndsTheOptions) {
  const auto r = run(REPEAT_SHUFFLE_DEMO_PATH, {"--", "-A", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[A-]\n[-A]\n");
  EXPECT_EQ(r.err, "");
}

// Each case: exit status 2, nothing on stdout, and on stderr the line naming
// the problem, the usage line and the hint.
TEST(RepeatShuffleDemo, BadInput) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {{}, "missing operands CARDS and K"},
      {{"A2"}, "missing operand K after 'A2'"},
      {{"A2", "1", "x"}, "extra operand 'x'"},
      {{"A2", "1", "--help"}, "extra operand '--help'"},  // options come before the operands
      {{"--bogus", "A2", "1"}, "unrecognized option '--bogus'"},
      {{"-A", "1"}, "invalid option -- 'A'"},
      {{"A23456789", "1"}, "invalid CARDS 'A23456789': more than 8 cards"},
      {{"A23456789TJQK", "0"}, "invalid CARDS 'A23456789TJQK': more than 8 cards"},
      {{"A2", ""}, "invalid K '': empty"},
      {{"A2", "two"}, "invalid K 'two': not a decimal number"},
      {{"A2", "1x"}, "invalid K '1x': not a decimal number"},
      {{"A2", " 1"}, "invalid K ' 1': not a decimal number"},
      {{"A2", "+1"}, "invalid K '+1': not a decimal number"},
      {{"A2", "1.5"}, "invalid K '1.5': not a decimal number"},
      {{"A2", "-"}, "invalid K '-': not a decimal number"},
      {{"A2", "--1"}, "invalid K '--1': not a decimal number"},
      {{"A2", "-1"}, "invalid K '-1': negative"},
      {{"A2", "-99999999999999999999999"}, "invalid K '-99999999999999999999999': negative"},
      {{"A2", "1001"}, "invalid K '1001': out of range (0 to 1000)"},
      {{"A2", "2147483648"}, "invalid K '2147483648': out of range (0 to 1000)"},
      {{"A2", "99999999999999999999999999999"},
       "invalid K '99999999999999999999999999999': out of range (0 to 1000)"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "'" + a + "' ";
    SCOPED_TRACE(shown);
    const auto r = run(REPEAT_SHUFFLE_DEMO_PATH, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("repeat_shuffle_demo: ") + c.problem +
                         "\nUsage: repeat_shuffle_demo CARDS K\n"
                         "Try 'repeat_shuffle_demo --help' for more information.\n");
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
