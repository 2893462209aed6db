// The command-line conventions every maze program shares: --help and
// --version on standard output, misuse on standard error with the usage
// line and exit 2, a failed write of either text reported with exit 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::run;

struct Program {
  const char* name;
  const char* path;
  const char* usage;  // the usage line after the name
};

const Program programs[] = {
    {"maze_query", MAZE_QUERY_PATH, "MAZE_FILE ONE_LINE_FILE ROW COLUMN"},
    {"maze_expand", MAZE_EXPAND_PATH, "rows|columns IN OUT"},
    {"maze_generate", MAZE_GENERATE_PATH, "[--seed N] [--algorithm NAME] ROWS COLS [OUT]"},
    {"maze_solve", MAZE_SOLVE_PATH, "[--length] [IN [OUT]]"},
    {"maze_render", MAZE_RENDER_PATH, "[--scale N] [IN [OUT]]"},
};

std::string misuse(const Program& p, const std::string& why) {
  return std::string(p.name) + ": " + why + "\nUsage: " + p.name + " " + p.usage + "\nTry '" + p.name +
         " --help' for more information.\n";
}

TEST(MazeCommandLine, HelpAndVersionGoToStandardOutput) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    auto help = run(p.path, {"--help"});
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + p.name + " " + p.usage + "\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);

    auto version = run(p.path, {"--version", "ignored"});
    EXPECT_EQ(version.out, std::string(p.name) + " (etudes) " VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
  }
}

TEST(MazeCommandLine, MisuseIsExplainedOnStandardError) {
  for (const Program& p : programs) {
    struct Case {
      std::vector<std::string> args;
      std::string err;
    } cases[] = {
        {{"--bogus"}, misuse(p, "unrecognized option '--bogus'")},
        {{"--bogus=1", "x"}, misuse(p, "unrecognized option '--bogus=1'")},
        {{"-Q"}, misuse(p, "invalid option -- 'Q'")},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + " " + c.args[0]);
      auto result = run(p.path, c.args);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(result.status, 2);
    }
  }
}

TEST(MazeCommandLine, FullStandardOutputIsReported) {
  for (const Program& p : programs) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(p.name) + " " + option);
      auto result = run("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", p.path, option});
      EXPECT_EQ(result.err,
                std::string(p.name) + ": cannot write to standard output: No space left on device\n");
      EXPECT_EQ(result.status, 1);
    }
  }
}

}  // namespace
