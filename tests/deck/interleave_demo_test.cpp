// interleave_demo as a process: its whole output (four decks and the counter
// digit without a line feed), whatever its arguments.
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

const std::string golden = TEST_SOURCE_DIR "/golden";

TEST(InterleaveDemo, PrintsEveryInterleavingOfSevenWithAceTwoThree) {
  const auto r = run(INTERLEAVE_DEMO_PATH, {});
  EXPECT_EQ(r.out, "[A237]\n[A273]\n[A723]\n[7A23]\n1");
  EXPECT_TRUE(matches_golden(r, golden, "interleave_demo"));
}

TEST(InterleaveDemo, IgnoresItsArguments) {
  const std::vector<std::vector<std::string>> cases = {{"extra"}, {"--help"}, {"--version"}, {"", "A2", "x"}};
  for (const auto& args : cases) {
    EXPECT_TRUE(matches_golden(run(INTERLEAVE_DEMO_PATH, args), golden, "interleave_demo"));
  }
}

}  // namespace
