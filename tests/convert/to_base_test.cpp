// to_base as a process: conversions, the step count, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_output.h"
#include "process.h"

namespace {

using etudes::test::run;
using etudes::test::TempDir;

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  int status;
  bool usage = false;    // misuse of options or operands: the usage line follows
  std::string err = "";  // when not empty: the whole of stderr
};

void check(const Case& t) {
  auto r = run(TO_BASE_PATH, t.args);
  EXPECT_EQ(r.out, t.out) << t.what;
  EXPECT_EQ(r.status, t.status) << t.what;
  if (t.status == 0) {
    EXPECT_EQ(r.err, "") << t.what;
    return;
  }
  // One line naming the program and what is wrong; after misuse of the
  // options or operands, the usage line and a hint, nothing else.
  const std::string rest =
      t.usage ? "Usage: to_base [--steps] NUMBER BASE\nTry 'to_base --help' for more information.\n" : "";
  EXPECT_EQ(r.err.rfind("to_base: ", 0), 0u) << t.what << ": " << r.err;
  EXPECT_EQ(r.err.find('\n') + 1 + rest.size(), r.err.size()) << t.what << ": " << r.err;
  EXPECT_TRUE(r.err.ends_with(rest)) << t.what << ": " << r.err;
  if (!t.err.empty()) {
    EXPECT_EQ(r.err, t.err) << t.what;
  }
}

TEST(ToBase, WritesTheTextAndOptionallyTheStepCount) {
  const Case cases[] = {
      {"hex", {"255", "16"}, "FF\n", 0},
      {"negative hex", {"-255", "16"}, "-FF\n", 0},
      {"zero", {"0", "10"}, "0\n", 0},
      {"largest in base 36", {"9223372036854775807", "36"}, "1Y2P0IJ32E8E7\n", 0},
      {"most negative", {"-9223372036854775808", "10"}, "-9223372036854775808\n", 0},
      {"most negative in binary",
       {"--steps", "-9223372036854775808", "2"},
       "-1" + std::string(63, '0') + "\n64\n",
       0},
      {"steps", {"--steps", "255", "16"}, "FF\n2\n", 0},
      {"steps of zero", {"--steps", "0", "36"}, "0\n1\n", 0},
      {"leading zeros", {"007", "2"}, "111\n", 0},
      {"options end at --", {"--", "-255", "16"}, "-FF\n", 0},
      {"steps before a negative number", {"--steps", "-10", "2"}, "-1010\n4\n", 0},
      {"steps after the operands", {"5", "10", "--steps"}, "5\n1\n", 0},
  };
  for (const Case& t : cases) check(t);
}

TEST(ToBase, BadInputIsOneLineOnStderrWithStatus2) {
  const Case cases[] = {
      {"no arguments", {}, "", 2, true},
      {"one argument", {"5"}, "", 2, true},
      {"extra argument", {"5", "10", "x"}, "", 2, true},
      {"steps without operands", {"--steps", "5"}, "", 2, true},
      {"unknown option", {"--stepz", "5", "10"}, "", 2, true},
      {"unknown short option", {"-x", "5", "10"}, "", 2, true},
      {"an argument to --steps", {"--steps=1", "5", "10"}, "", 2, true},
      {"empty number", {"", "10"}, "", 2},
      {"junk", {"abc", "10"}, "", 2},
      {"trailing junk", {"12x", "10"}, "", 2, false, "to_base: not a decimal number: '12x'\n"},
      {"junk after too many digits",
       {"99999999999999999999x", "10"},
       "",
       2,
       false,
       "to_base: not a decimal number: '99999999999999999999x'\n"},
      {"leading space", {" 12", "10"}, "", 2},
      {"lone minus", {"-", "10"}, "", 2},
      {"hex is not decimal", {"0x10", "10"}, "", 2},
      {"overflow",
       {"9223372036854775808", "10"},
       "",
       2,
       false,
       "to_base: number out of the signed 64-bit range: '9223372036854775808'\n"},
      {"underflow", {"-9223372036854775809", "10"}, "", 2},
      {"huge", {std::string(400, '9'), "10"}, "", 2},
      {"base 1", {"5", "1"}, "", 2},
      {"base 0", {"5", "0"}, "", 2},
      {"negative base", {"5", "-5"}, "", 2},
      {"base 37", {"5", "37"}, "", 2},
      {"base not a number", {"5", "ten"}, "", 2},
      {"empty base", {"5", ""}, "", 2},
      {"base overflow", {"5", "99999999999999999999"}, "", 2},
  };
  for (const Case& t : cases) check(t);
}

}  // namespace
