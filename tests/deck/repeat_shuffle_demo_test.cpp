// repeat_shuffle_demo as a process: the documented outcomes, --count
// against the enumeration and a decimal power, the warning before a huge
// output into a terminal, the bad-input table, and the failures it reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "failing_output.h"
#include "process.h"
#include "terminal.h"

namespace {

using etudes::test::failing_sinks;
using etudes::test::FailingSink;
using etudes::test::matches_golden;
using etudes::test::run;
using etudes::test::run_into;
using etudes::test::RunOptions;

const std::string golden = TEST_SOURCE_DIR "/golden";

TEST(RepeatShuffleDemo, DocumentedOutcomes) {
  struct Case {
    const char* golden;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"repeat_a2_k2", {"A2", "2"}},     {"repeat_a23_k1", {"A23", "1"}}, {"repeat_a23_k1", {"A23", "001"}},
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

// --count prints what the enumeration itself prints, counted here.
TEST(RepeatShuffleDemo, CountMatchesTheEnumeration) {
  const std::vector<std::vector<std::string>> cases = {
      {"", "0"},    {"", "2"},     {"A", "0"},      {"A", "4"},        {"A2", "0"},       {"A2", "5"},
      {"A23", "3"}, {"A234", "2"}, {"A23456", "2"}, {"A2345678", "1"}, {"A2345678", "2"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const auto printed = run(REPEAT_SHUFFLE_DEMO_PATH, args);
    ASSERT_EQ(printed.status, 0);
    const auto lines = std::count(printed.out.begin(), printed.out.end(), '\n');
    std::vector<std::string> count_args = {"--count"};
    count_args.insert(count_args.end(), args.begin(), args.end());
    const auto counted = run(REPEAT_SHUFFLE_DEMO_PATH, count_args);
    EXPECT_EQ(counted.status, 0);
    EXPECT_EQ(counted.err, "");
    EXPECT_EQ(counted.out,
              std::to_string(lines) + " lines, " + std::to_string(printed.out.size()) + " bytes\n");
  }
}

// factor^exponent * times in decimal, one digit at a time.
std::string decimal_power(unsigned factor, int exponent, unsigned times) {
  std::vector<unsigned> digits = {1};  // least significant first
  auto multiply = [&](unsigned m) {
    unsigned carry = 0;
    for (unsigned& d : digits) {
      const unsigned v = d * m + carry;
      d = v % 10;
      carry = v / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  };
  for (int i = 0; i < exponent; ++i) multiply(factor);
  multiply(times);
  std::string text;
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) text += static_cast<char>('0' + *d);
  return text;
}

// Counts far beyond 64 bits stay exact, however large K is.
TEST(RepeatShuffleDemo, CountIsExactBeyondSixtyFourBits) {
  EXPECT_EQ(decimal_power(2, 64, 5), "92233720368547758080");  // the reference itself: 5 * 2^64
  struct Case {
    const char* cards;
    int k;
  };
  const Case cases[] = {{"A2", 64}, {"A23", 40}, {"A2345678", 9}, {"A2345678", 1000}, {"A234567", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cards) + " " + std::to_string(c.k));
    const unsigned n = std::string(c.cards).size();
    const auto r = run(REPEAT_SHUFFLE_DEMO_PATH, {"--count", c.cards, std::to_string(c.k)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, decimal_power((1u << n) - 2, c.k, 1) + " lines, " +
                         decimal_power((1u << n) - 2, c.k, n + 3) + " bytes\n");
  }
}

// More than 1 GiB for a terminal is warned about before the first line;
// less, or a count, or the same output into a file or pipe, is not.
TEST(RepeatShuffleDemo, WarnsBeforeFillingATerminal) {
  struct Case {
    std::vector<std::string> args;
    std::string warned_bytes;  // empty: no warning
  };
  const Case cases[] = {
      {{"A2", "27"}, ""},  // 671,088,640 bytes
      {{"A2", "28"}, "1342177280"},
      {{"A2345678", "4"}, "45785456816"},  // 46 GB
      {{"A2345678", "1000"}, decimal_power(254, 1000, 11)},
      {{"--count", "A2345678", "4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const etudes::test::TerminalRun r = etudes::test::run_on_terminal(REPEAT_SHUFFLE_DEMO_PATH, c.args);
    if (c.warned_bytes.empty()) {
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(r.shown.empty());
    } else {
      EXPECT_EQ(r.err, "repeat_shuffle_demo: warning: writing more than 1 GiB to a terminal (" +
                           c.warned_bytes + " bytes)\n");
    }
  }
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
      {{"A2", "1", "3"}, "extra operand '3'"},
      {{"--bogus", "A2", "1"}, "unrecognized option '--bogus'"},
      {{"-A", "1"}, "invalid option -- 'A'"},
      {{"A23456789", "1"}, "invalid CARDS 'A23456789': more than 8 cards"},
      {{"A23456789TJQK", "0"}, "invalid CARDS 'A23456789TJQK': more than 8 cards"},
      {{"A2", ""}, "invalid K '': empty"},
      {{"A2", "two"}, "invalid K 'two': not a decimal number"},
      {{"A2", "1x"}, "invalid K '1x': not a decimal number"},
      {{"A2", " 1"}, "invalid K ' 1': not a decimal number"},
      {{"A2", "+-1"}, "invalid K '+-1': not a decimal number"},
      {{"A2", "1.5"}, "invalid K '1.5': not a decimal number"},
      {{"A2", "-"}, "invalid K '-': not a decimal number"},
      {{"A2", "--1"}, "unrecognized option '--1'"},
      {{"A2", "-1"}, "invalid K '-1': negative"},
      {{"A2", "-99999999999999999999999"}, "invalid K '-99999999999999999999999': negative"},
      {{"A2", "1001"}, "invalid K '1001': out of range (0 to 1000)"},
      {{"A", "10000"},
       "invalid K '10000': out of range (0 to 1000)"},  // one card: K read as 1000 would end at once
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
                         "\nUsage: repeat_shuffle_demo [--count] CARDS K\n"
                         "Try 'repeat_shuffle_demo --help' for more information.\n");
  }
}

// Six shuffles of eight cards make 254^6 lines, more than any run could
// print: the first failed write has to end the enumeration. So do the
// largest K's 2^1000 lines of two cards. What --count prints goes the same
// way.
TEST(RepeatShuffleDemo, StopsAtTheFirstFailedWrite) {
  const std::vector<std::vector<std::string>> runs = {
      {"A2345678", "6"}, {"A2", "1000"}, {"--count", "A2345678", "6"}};
  for (const auto& args : runs) {
    for (const FailingSink& sink : failing_sinks) {
      SCOPED_TRACE(args[0] + " into " + sink.kind);
      const auto r = run_into(sink, REPEAT_SHUFFLE_DEMO_PATH, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err,
                std::string("repeat_shuffle_demo: cannot write to standard output: ") + sink.reason + "\n");
    }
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
