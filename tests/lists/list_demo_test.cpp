// list_demo as a process: golden output and exit status, the failure paths
// reached through a build that fails node allocations on request, and bad
// input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_output.h"
#include "process.h"

namespace {

using etudes::test::matches_golden;
using etudes::test::run;
using etudes::test::RunOptions;
using etudes::test::TempDir;

const std::string golden = TEST_SOURCE_DIR "/golden";

struct GoldenCase {
  const char* name;
  std::vector<std::string> words;
  const char* fail = nullptr;  // ETUDES_FAIL_ALLOC for the failing build
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class ListDemo : public testing::TestWithParam<GoldenCase> {};

TEST_P(ListDemo, MatchesGolden) {
  const GoldenCase& t = GetParam();
  RunOptions options;
  if (t.fail) options.env = {{"ETUDES_FAIL_ALLOC", t.fail}};
  EXPECT_TRUE(matches_golden(run(t.fail ? LIST_DEMO_FAILING_ALLOC_PATH : LIST_DEMO_PATH, t.words, options),
                             golden, t.name));
}

INSTANTIATE_TEST_SUITE_P(
    Words, ListDemo,
    testing::Values(GoldenCase{"no_word", {}}, GoldenCase{"one_word", {"x"}},
                    GoldenCase{"b_a_c", {"b", "a", "c"}}, GoldenCase{"b_upper_a_a", {"b", "A", "a"}},
                    GoldenCase{"pear_apple_fig", {"pear", "apple", "fig"}}, GoldenCase{"empty_word", {""}},
                    GoldenCase{"repeated", {"b", "a", "b", "a"}}),
    [](const testing::TestParamInfo<GoldenCase>& param_info) { return param_info.param.name; });

// Allocations alternate: push of word 1, enqueue of word 1, push of word 2...
INSTANTIATE_TEST_SUITE_P(FailedAllocations, ListDemo,
                         testing::Values(GoldenCase{"stupid_every_node", {"a", "b"}, "from:1"},
                                         // The queue filled, but the stack is tested first.
                                         GoldenCase{"stupid_stack_only", {"a"}, "1"},
                                         GoldenCase{"fool", {"a"}, "2"},
                                         // The push of "a" fails: the stack runs dry one step early.
                                         GoldenCase{"one_push_failed", {"b", "a", "c"}, "3"}),
                         [](const testing::TestParamInfo<GoldenCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(ListDemoFailing, RunsLikeListDemoWhenNotArmed) {
  auto plain = run(LIST_DEMO_PATH, {"pear", "apple", "fig"});
  auto failing = run(LIST_DEMO_FAILING_ALLOC_PATH, {"pear", "apple", "fig"});
  EXPECT_EQ(failing.out, plain.out);
  EXPECT_EQ(failing.status, plain.status);
}

TEST(ListDemoBadInput, EachCaseHasItsStatusAndOutput) {
  const std::string binary("\x01\xff\x7f\t\n", 5);
  const std::string long_word(100000, 'w');
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    int status;
    bool err;  // something on stderr
  };
  const Case cases[] = {
      {"no word", {}, "", 1, false},
      {"an option-like word is a word", {"--help"}, "--help->NULL\n--help->NULL\nNULL\nNULL\n", 0, false},
      {"binary bytes pass unchanged",
       {binary},
       binary + "->NULL\n" + binary + "->NULL\nNULL\nNULL\n",
       0,
       false},
      {"a long word", {long_word}, long_word + "->NULL\n" + long_word + "->NULL\nNULL\nNULL\n", 0, false},
  };
  for (const Case& t : cases) {
    auto r = run(LIST_DEMO_PATH, t.args);
    EXPECT_EQ(r.out, t.out) << t.what;
    EXPECT_EQ(r.status, t.status) << t.what;
    EXPECT_EQ(!r.err.empty(), t.err) << t.what << ": " << r.err;
  }
}

// 100000 words make 2 * 10^5 lines of up to 3 * 10^5 bytes, more than half
// a minute of printing: the first failed write has to end the draining.
TEST(ListDemoBadInput, StopsAtTheFirstFailedWrite) {
  const std::vector<std::string> words(100000, "a");
  for (const auto& sink : etudes::test::failing_sinks) {
    SCOPED_TRACE(sink.kind);
    const auto r = etudes::test::run_into(sink, LIST_DEMO_PATH, words, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("list_demo: cannot write to standard output: ") + sink.reason + "\n");
  }
}

}  // namespace
