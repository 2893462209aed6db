// shuffle_demo as a process: its whole output, its indifference to
// arguments, and the failures it reports instead of exiting 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_output.h"
#include "process.h"

namespace {

using etudes::test::failing_sinks;
using etudes::test::FailingSink;
using etudes::test::matches_golden;
using etudes::test::run;
using etudes::test::run_into;
using etudes::test::RunOptions;

const std::string golden = TEST_SOURCE_DIR "/golden";

TEST(ShuffleDemo, PrintsEveryShuffleOfTwoToFiveCards) {
  EXPECT_TRUE(matches_golden(run(SHUFFLE_DEMO_PATH, {}), golden, "shuffle_demo"));
}

// The program takes no input: whatever it is given, it prints the same.
TEST(ShuffleDemo, IgnoresItsArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"extra"}, {"-h"}, {"--help"}, {"--version"}, {"", "A2345678", "-1"}};
  for (const auto& args : cases) {
    EXPECT_TRUE(matches_golden(run(SHUFFLE_DEMO_PATH, args), golden, "shuffle_demo"));
  }
}

// A build of the program whose n-th heap allocation fails.
TEST(ShuffleDemo, ReportsHeapFailure) {
  RunOptions options;
  options.env = {{"ETUDES_FAIL_ALLOC", "1"}};
  const auto r = run(SHUFFLE_DEMO_FAILING_ALLOC_PATH, {}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "shuffle_demo: out of memory\n");
  EXPECT_EQ(r.out, "\n\n*** size = 2***\n");  // the banner, and no deck of that size
}

}  // namespace
