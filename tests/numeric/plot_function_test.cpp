// The plot_function example program, run as a process.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::file_exists;
using etudes::test::matches_golden;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;

const std::string golden = TEST_SOURCE_DIR "/golden";

TEST(PlotFunctionProgram, ListsTheFunctionNames) {
  EXPECT_TRUE(matches_golden(run(PLOT_FUNCTION_PATH, {"--list"}), golden, "plot_function_list"));
}

TEST(PlotFunctionProgram, WritesTheScriptOfTheNamedFunction) {
  TempDir dir;
  const auto r = run(PLOT_FUNCTION_PATH, {"heaviside_step_function", "0", "1", "4", dir.file("s.m")});
  EXPECT_TRUE(matches_golden(r, golden, "plot_function_ok"));
  EXPECT_EQ(read_file(dir.file("s.m")), read_file(golden + "/heaviside_0_1_4.m"));
  // A leading '+', exponents and an existing file that gets overwritten.
  const auto again = run(PLOT_FUNCTION_PATH, {"heaviside_step_function", "+0", "1e0", "+4", dir.file("s.m")});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(read_file(dir.file("s.m")), read_file(golden + "/heaviside_0_1_4.m"));
}

TEST(PlotFunctionProgram, RejectsBadInputWithoutCreatingAFile) {
  TempDir dir;
  const std::string out = dir.file("out.m");
  struct {
    const char *name;
    std::vector<std::string> args;
  } const cases[] = {
      {"no_args", {}},
      {"too_few", {"unknown_function_1", "0", "1", "4"}},
      {"too_many", {"unknown_function_1", "0", "1", "4", out, "extra"}},
      {"list_extra", {"--list", "x"}},
      {"unknown_name", {"unknown_function_7", "0", "1", "4", out}},
      {"lower_text", {"unknown_function_1", "zero", "1", "4", out}},
      {"lower_trailing", {"unknown_function_1", "0x", "1", "4", out}},
      {"lower_comma", {"unknown_function_1", "0,5", "1", "4", out}},
      {"upper_empty", {"unknown_function_1", "0", "", "4", out}},
      {"upper_space", {"unknown_function_1", "0", " 1", "4", out}},
      {"n_zero", {"unknown_function_1", "0", "1", "0", out}},
      {"n_negative", {"unknown_function_1", "0", "1", "-3", out}},
      {"n_fraction", {"unknown_function_1", "0", "1", "2.5", out}},
      {"n_huge", {"unknown_function_1", "0", "1", "99999999999", out}},
      {"n_text", {"unknown_function_1", "0", "1", "four", out}},
      {"missing_folder", {"unknown_function_1", "0", "1", "4", dir.file("no/such/dir.m")}},
      {"is_a_folder", {"unknown_function_1", "0", "1", "4", dir.path()}},
  };
  for (const auto &c : cases) {
    const auto r = run(PLOT_FUNCTION_PATH, c.args);
    std::string err = r.err;
    // The folder names change from run to run.
    for (std::string::size_type p; (p = err.find(dir.path())) != std::string::npos;)
      err.replace(p, dir.path().size(), "DIR");
    EXPECT_TRUE(matches_golden({r.out, err, r.status}, golden, std::string("plot_function_") + c.name))
        << c.name;
    EXPECT_FALSE(file_exists(out)) << c.name;
    EXPECT_FALSE(file_exists(dir.file("no/such/dir.m"))) << c.name;
  }
}

TEST(PlotFunctionProgram, RejectsAFolderItMayNotWriteInto) {
  TempDir dir;
  const auto [program, options] = etudes::test::as_nobody(dir, PLOT_FUNCTION_PATH);
  ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0500), 0);
  const auto r = run(program, {"unknown_function_1", "0", "1", "4", dir.file("locked/p.m")}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("locked/p.m")));
}

}  // namespace
