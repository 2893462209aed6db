// The plot_function example program, run as a process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plot_functions.h"
#include "process.h"

namespace {

using etudes::test::file_exists;
using etudes::test::matches_golden;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string golden = TEST_SOURCE_DIR "/golden";
const std::string old_script = "old script\n";

// The names in a folder, sorted: a leftover temporary file shows here.
std::string names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& n : names) all += n + "\n";
  return all;
}

// Runs a shell script with $0 the program and $1 the folder. The first
// shell hands over to a second at once, so that a tool that
// ETUDES_RUN_WRAPPER puts in front of the command (valgrind) leaves the
// shells alone.
etudes::test::RunResult run_script(const std::string& script, const std::string& dir) {
  return run("/bin/sh", {"-c", "exec /bin/sh -c \"$0\" \"$@\"", script, PLOT_FUNCTION_PATH, dir});
}

// The error text with the test folder's name replaced by DIR.
std::string with_dir(std::string text, const std::string& dir) {
  for (std::string::size_type p; (p = text.find(dir)) != std::string::npos;)
    text.replace(p, dir.size(), "DIR");
  return text;
}

TEST(PlotFunctionProgram, ListsTheFunctionNames) {
  EXPECT_TRUE(matches_golden(run(PLOT_FUNCTION_PATH, {"--list"}), golden, "plot_function_list"));
}

TEST(PlotFunctionProgram, ListsItsOptionsAndEndsOptionsAtDoubleDash) {
  const auto help = run(PLOT_FUNCTION_PATH, {"--help"});
  for (const char* option : {"--list", "--png", "--svg", "--data"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // After --, and after NAME, a leading '-' is an operand: "-" is standard
  // output and "-1" a number.
  const auto script = run(PLOT_FUNCTION_PATH, {"--", "heaviside_step_function", "-1", "1", "2", "-"});
  EXPECT_EQ(script.status, 0) << script.err;
  EXPECT_EQ(script.out,
            "x = [-1.000000e+00, 0.000000e+00];\ny = [0.000000e+00, 5.000000e-01];\nfigure\nplot(x,y)\n");
}

// --data writes function_plot's points, the running sum of one step from
// LOWER, with the function's value at each, both to 17 significant digits,
// which read back exactly.
TEST(PlotFunctionProgram, WritesTheSamplesAsTwoColumns) {
  struct {
    const char* name;
    double (*func)(double);
    double lower, upper;
    int n;
  } const cases[] = {
      {"unknown_function_1", unknown_function_1, 0, 2, 20},  // the 11th point lies just below 1
      {"unknown_function_6", unknown_function_6, 5.5, -1.25, 9},
      {"unknown_function_6_steps", unknown_function_6, -0.5, 6, 27},
      {"unknown_function_2", unknown_function_2, -3, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char lower[32], upper[32];
    std::snprintf(lower, sizeof lower, "%.17g", c.lower);
    std::snprintf(upper, sizeof upper, "%.17g", c.upper);
    const std::vector<std::string> operands = {c.name, lower, upper, std::to_string(c.n), "-"};
    std::vector<std::string> with_data = {"--data"};
    with_data.insert(with_data.end(), operands.begin(), operands.end());
    const auto data = run(PLOT_FUNCTION_PATH, with_data);
    const auto script = run(PLOT_FUNCTION_PATH, operands);
    ASSERT_EQ(data.status, 0) << data.err;
    ASSERT_EQ(script.status, 0) << script.err;
    std::istringstream lines(data.out);
    std::istringstream x_line(script.out.substr(5, script.out.find('\n') - 5));
    const double steps = (c.upper - c.lower) / c.n;
    double at = c.lower;
    std::string line;
    for (int k = 0; k < c.n; ++k, at += steps) {
      ASSERT_TRUE(std::getline(lines, line)) << "point " << k;
      const auto tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      const double x = std::strtod(line.c_str(), nullptr);
      const double y = std::strtod(line.c_str() + tab + 1, nullptr);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(at)) << line;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(c.func(at))) << line;
      // The script shows the same point, in %e.
      std::string shown;
      x_line >> shown;
      char e[32];
      std::snprintf(e, sizeof e, "%e", x);
      EXPECT_EQ(shown.substr(0, shown.find_first_of(",]")), e) << "point " << k;
    }
    EXPECT_FALSE(std::getline(lines, line)) << "a line too many: " << line;
  }
  // The documented example's 11th and 12th points, and NaN without a sign.
  const auto near_one = run(PLOT_FUNCTION_PATH, {"--data", "unknown_function_1", "0", "2", "20", "-"});
  EXPECT_NE(near_one.out.find("\n0.99999999999999989\t0\n1.0999999999999999\t1.2099999999999997\n"),
            std::string::npos)
      << near_one.out;
  const auto not_a_number = run(PLOT_FUNCTION_PATH, {"--data", "unknown_function_1", "-nan", "1", "2", "-"});
  EXPECT_EQ(not_a_number.out, "nan\tnan\nnan\tnan\n");
}

// The list, and the samples, where they cannot be written.
TEST(PlotFunctionProgram, ReportsAListOrSamplesItCannotWrite) {
  const std::string to_stdout = "plot_function: cannot write to standard output: ";
  struct {
    const char* args;
    std::string err;
  } const cases[] = {
      {"--list >/dev/full", to_stdout + "No space left on device\n"},
      {"--list >&-", to_stdout + "Bad file descriptor\n"},
      {"--data unknown_function_1 0 1 4 - >/dev/full", to_stdout + "No space left on device\n"},
      {"--data unknown_function_1 0 1 4 /dev/full",
       "plot_function: cannot write '/dev/full': No space left on device\n"},
  };
  for (const auto& c : cases) {
    const auto r = run("/bin/sh", {"-c", std::string("exec \"$0\" ") + c.args, PLOT_FUNCTION_PATH});
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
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
    const char* name;
    std::vector<std::string> args;
  } const cases[] = {
      {"no_args", {}},
      {"too_few", {"unknown_function_1", "0", "1", "4"}},
      {"too_many", {"unknown_function_1", "0", "1", "4", out, "extra"}},
      {"list_extra", {"--list", "x"}},
      {"unknown_option", {"--x", "unknown_function_1", "0", "1", "4", out}},
      {"unknown_name", {"unknown_function_9", "0", "1", "4", out}},
      {"lower_text", {"unknown_function_1", "zero", "1", "4", out}},
      {"lower_trailing", {"unknown_function_1", "0x", "1", "4", out}},
      {"lower_comma", {"unknown_function_1", "0,5", "1", "4", out}},
      {"lower_plus_minus", {"unknown_function_1", "+-1", "1", "4", out}},
      {"upper_empty", {"unknown_function_1", "0", "", "4", out}},
      {"upper_space", {"unknown_function_1", "0", " 1", "4", out}},
      {"n_zero", {"unknown_function_1", "0", "1", "0", out}},
      {"n_negative", {"unknown_function_1", "0", "1", "-3", out}},
      {"n_fraction", {"unknown_function_1", "0", "1", "2.5", out}},
      {"n_huge", {"unknown_function_1", "0", "1", "99999999999", out}},
      {"n_text", {"unknown_function_1", "0", "1", "four", out}},
      {"missing_folder", {"unknown_function_1", "0", "1", "4", dir.file("no/such/dir.m")}},
      {"is_a_folder", {"unknown_function_1", "0", "1", "4", dir.path()}},
      {"list_with_data", {"--list", "--data"}},
      {"png_without_image", {"--png"}},
      {"png_twice",
       {"--png", dir.file("a.png"), "--png", dir.file("b.png"), "unknown_function_1", "0", "1", "4", out}},
      {"data_and_svg", {"--data", "--svg", dir.file("a.svg"), "unknown_function_1", "0", "1", "4", out}},
      {"image_is_file", {"--png", out, "unknown_function_1", "0", "1", "4", out}},
      {"image_is_file_by_another_name",
       {"--svg", dir.path() + "/./out.m", "unknown_function_1", "0", "1", "4", out}},
      {"image_missing_folder",
       {"--svg", dir.file("no/such/a.svg"), "unknown_function_1", "0", "1", "4", out}},
  };
  for (const auto& c : cases) {
    const auto r = run(PLOT_FUNCTION_PATH, c.args);
    std::string err = r.err;
    // The folder names change from run to run.
    for (std::string::size_type p; (p = err.find(dir.path())) != std::string::npos;)
      err.replace(p, dir.path().size(), "DIR");
    EXPECT_TRUE(matches_golden({r.out, err, r.status}, golden, std::string("plot_function_") + c.name))
        << c.name;
    EXPECT_EQ(names_in(dir.path()), "") << c.name;
  }
}

// A write that fails part-way into the script, with an old script in place:
// the old script stays whole and no temporary file is left. The shell runs
// the program on DIR/s.m and prints its status, DIR's names and DIR/s.m.
TEST(PlotFunctionProgram, KeepsTheOldScriptWhenAWriteFails) {
  const std::string report =
      "\"$0\" unknown_function_2 0 1 100000 \"$1/s.m\"; echo \"status $?\"; ls -A \"$1\"; cat \"$1/s.m\"";
  struct {
    const char* what;
    std::string script;
    std::string reason;
  } const cases[] = {
      // A 64 KiB tmpfs of its own, mounted over DIR in a private mount namespace.
      {"full disk",
       "unshare -m /bin/sh -c 'mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77; "
       "printf \"old script\\n\" >\"$1/s.m\"; " +
           report + "' \"$0\" \"$1\"",
       "No space left on device"},
      // 8 blocks of 512 bytes; the shell leaves SIGXFSZ at its default.
      {"file size limit", "ulimit -f 8; " + report, "File too large"},
      // The child that runs function_plot killed as soon as it is there.
      {"function_plot killed",
       "\"$0\" unknown_function_2 0 1 2000000000 \"$1/s.m\" & p=$!\n"
       "until c=$(cat /proc/$p/task/$p/children 2>/dev/null) && [ -n \"$c\" ] || ! kill -0 $p; do :; done\n"
       "kill -9 $c; wait $p; echo \"status $?\"; ls -A \"$1\"; cat \"$1/s.m\"",
       "function_plot stopped before the end of the script"},
  };
  std::signal(SIGXFSZ, SIG_DFL);
  bool skipped = false;
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.file("s.m"), old_script);
    const auto r = run_script(c.script, dir.path());
    if (r.status == 77) {
      skipped = true;
      continue;
    }
    EXPECT_EQ(r.out, "status 1\ns.m\n" + old_script) << c.what;
    EXPECT_EQ(with_dir(r.err, dir.path()),
              std::string("plot_function: cannot write 'DIR/s.m': ") + c.reason + "\n")
        << c.what;
  }
  if (skipped) GTEST_SKIP() << "no tmpfs could be mounted in a private namespace";
}

// Starts plot_function with args, quiet, with default signal actions and a
// 256 MiB file size limit (a late kill must not fill the disk); returns its pid.
pid_t start_quietly(const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env = {}) {
  std::vector<std::string> argv = {PLOT_FUNCTION_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit limit{256 << 20, 256 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  return pid;
}

// Opened once, as it is: opening a FIFO twice would wait for a second reader.
TEST(PlotFunctionProgram, WritesAFifoDirectly) {
  TempDir dir;
  const auto r = run_script(
      "mkfifo \"$1/f\" && { timeout 60 cat \"$1/f\" >\"$1/copy\" & "
      "timeout 60 \"$0\" heaviside_step_function 0 1 4 \"$1/f\"; s=$?; wait; exit $s; }",
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("copy")), read_file(golden + "/heaviside_0_1_4.m"));
  struct stat info {};
  ASSERT_EQ(lstat(dir.file("f").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(PlotFunctionProgram, WritesToStandardOutput) {
  const auto r = run(PLOT_FUNCTION_PATH, {"heaviside_step_function", "0", "1", "4", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, read_file(golden + "/heaviside_0_1_4.m"));
}

// --- drawing, with a stand-in for GNU Octave ---------------------------------
// (tests/numeric/plot_function_octave_test.cpp draws with the real one.)

const std::string packages = "octave gnuplot-nox fonts-freefont-otf";

// A folder with an executable "octave" that runs `body` as a shell script,
// and the PATH that finds it first.
struct FakeOctave {
  explicit FakeOctave(const TempDir& dir, const std::string& body) : bin(dir.file("bin")) {
    std::filesystem::create_directory(bin);
    write_file(bin + "/octave", "#!/bin/sh\n" + body);
    chmod((bin + "/octave").c_str(), 0755);
    const char* path = std::getenv("PATH");
    options.env = {{"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")}, {"TMPDIR", dir.file("tmp")}};
    std::filesystem::create_directory(dir.file("tmp"));
  }
  std::string bin;
  etudes::test::RunOptions options;
};

// Octave is run in a private scratch folder under $TMPDIR on a copy of the
// script, with fixed file names: neither FILE nor IMAGE, whatever their
// names, reaches its command line or the script it runs. Its images land
// under the user's names; the scratch folder goes.
TEST(PlotFunctionProgram, DrawsThroughOctaveWithFixedNamesOnly) {
  TempDir dir;
  const std::string seen = dir.file("seen");
  std::filesystem::create_directory(seen);
  const FakeOctave octave(dir, "printf '%s\\n' \"$@\" >'" + seen +
                                   "/args'\n"
                                   "pwd >'" +
                                   seen +
                                   "/cwd'\n"
                                   "cp draw plot_script '" +
                                   seen +
                                   "/'\n"
                                   "! grep -q image.png draw || printf 'PNG bytes' >image.png\n"
                                   "! grep -q image.svg draw || printf 'SVG bytes' >image.svg\n");
  const std::string png = dir.file("it's \"a\" $(plot)\n.png");
  const std::string svg = dir.file("b.svg");
  const auto r = run(PLOT_FUNCTION_PATH,
                     {"--png", png, "--svg", svg, "unknown_function_3", "0", "1", "4", "-"}, octave.options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(png), "PNG bytes");
  EXPECT_EQ(read_file(svg), "SVG bytes");
  EXPECT_EQ(read_file(seen + "/plot_script"), r.out);
  EXPECT_EQ(read_file(seen + "/args"), "--no-gui\n--no-window-system\n--norc\n--quiet\ndraw\n");
  EXPECT_EQ(read_file(seen + "/cwd").rfind(dir.file("tmp/plot_function."), 0), 0u)
      << read_file(seen + "/cwd");
  const std::string draw = read_file(seen + "/draw");
  EXPECT_EQ(draw.find(dir.path()), std::string::npos) << draw;
  for (const char* needed :
       {"source('plot_script');",
        "title('unknown_function_3: square wave, period 2π', 'interpreter', 'none', 'fontweight', 'normal');",
        "xlabel('x');", "ylabel('unknown_function_3(x)', 'interpreter', 'none');", "grid('on');",
        "'FreeSans'", "'image.png', '-dpngcairo'", "'image.svg', '-dsvg'"})
    EXPECT_NE(draw.find(needed), std::string::npos) << needed << " in\n" << draw;
  EXPECT_EQ(names_in(dir.file("tmp")), "");

  // One image alone: only its format is drawn.
  const std::string lone_svg = dir.file("c.svg");
  const auto lone =
      run(PLOT_FUNCTION_PATH, {"--svg", lone_svg, "unknown_function_3", "0", "1", "4", "-"}, octave.options);
  ASSERT_EQ(lone.status, 0) << lone.err;
  EXPECT_EQ(read_file(lone_svg), "SVG bytes");
  EXPECT_EQ(read_file(seen + "/draw").find("image.png"), std::string::npos);
}

// When Octave is missing or draws nothing: one line, exit 1, naming the
// Debian packages only when Octave is missing and giving Octave's own
// error otherwise; FILE is written all the same, an old IMAGE is kept, and
// neither a temporary file nor the scratch folder is left.
TEST(PlotFunctionProgram, KeepsFileAndOldImageWhenOctaveCannotDraw) {
  struct {
    const char* what;
    const char* octave;  // the stand-in's script; null: none in PATH
    std::string reason;
  } const cases[] = {
      {"not installed", nullptr, "GNU Octave is not installed: install the Debian packages " + packages},
      {"fails", "echo 'warning: a warning first' >&2\necho 'error: print: no gnuplot' >&2\nexit 1\n",
       "GNU Octave failed: error: print: no gnuplot"},
      {"killed half-way", "printf 'PNG' >image.png\nkill -9 $$\n",
       "GNU Octave failed: octave was killed by signal 9"},
      {"prints nothing", "exit 0\n", "GNU Octave failed: octave printed no image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("a.png"), "old image");
    const FakeOctave octave(dir, c.octave ? c.octave : "");
    etudes::test::RunResult r;
    if (c.octave) {
      r = run(PLOT_FUNCTION_PATH,
              {"--png", dir.file("a.png"), "heaviside_step_function", "0", "1", "4", dir.file("s.m")},
              octave.options);
    } else {
      std::filesystem::remove(octave.bin + "/octave");
      r = run_script(
          "PATH=\"$1/bin\" TMPDIR=\"$1/tmp\" exec \"$0\" --png \"$1/a.png\" "
          "heaviside_step_function 0 1 4 \"$1/s.m\"",
          dir.path());
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(with_dir(r.err, dir.path()), "plot_function: cannot draw 'DIR/a.png': " + c.reason + "\n");
    EXPECT_EQ(read_file(dir.file("s.m")), read_file(golden + "/heaviside_0_1_4.m"));
    EXPECT_EQ(read_file(dir.file("a.png")), "old image");
    EXPECT_EQ(names_in(dir.path()), "a.png\nbin\ns.m\ntmp\n");
    EXPECT_EQ(names_in(dir.file("tmp")), "");
  }
}

// Samples that a picture cannot show: a warning for those that are not
// numbers and for too few a period, the picture drawn all the same, exit 0;
// when no sample is a number, nothing to draw: exit 1 before Octave runs,
// FILE written and an old IMAGE kept.
TEST(PlotFunctionProgram, WarnsOfSamplesAPictureCannotShow) {
  const std::string not_numbers =
      "plot_function: warning: 260 of the 400 samples are not numbers (NaN or "
      "infinite) and are left out of the picture\n";
  const std::string too_few =
      "plot_function: warning: unknown_function_3 repeats every 6.2832, and its samples are 2.5e+07 apart, "
      "fewer than 8 a period: the picture cannot show its shape\n";
  struct {
    std::vector<std::string> operands;
    int status;
    std::string err;
  } const cases[] = {
      {{"unknown_function_3", "1e10", "2e10", "400"}, 0, not_numbers + too_few},
      {{"unknown_function_6_interpolated", "0", "100", "79"},
       0,
       "plot_function: warning: unknown_function_6_interpolated repeats every 10, and its samples are 1.27 "
       "apart, fewer than 8 a period: the picture cannot show its shape\n"},
      {{"unknown_function_7", "0", "100", "128"}, 0, ""},  // 8.04 a period
      {{"unknown_function_1", "0", "inf", "3"},            // x is 0, then infinite
       0,
       "plot_function: warning: 2 of the 3 samples are not numbers (NaN or infinite) and are left out of the "
       "picture\n"},
      {{"unknown_function_1", "0", "inf", "2"},
       0,
       "plot_function: warning: 1 of the 2 samples is not a number (NaN or infinite) and is left out of the "
       "picture\n"},
      {{"unknown_function_4", "2e10", "3e10", "400"},
       1,
       "plot_function: cannot draw 'DIR/a.png': no sample is a number (all are NaN or infinite)\n"},
      {{"heaviside_step_function", "nan", "1", "2"},
       1,
       "plot_function: cannot draw 'DIR/a.png': no sample is a number (all are NaN or infinite)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operands[0] + " " + c.operands[1]);
    TempDir dir;
    write_file(dir.file("a.png"), "old image");
    const FakeOctave octave(dir, "printf 'PNG bytes' >image.png\n");
    std::vector<std::string> args = {"--png", dir.file("a.png")};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    args.push_back(dir.file("s.m"));
    const auto r = run(PLOT_FUNCTION_PATH, args, octave.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(with_dir(r.err, dir.path()), c.err);
    EXPECT_EQ(read_file(dir.file("a.png")), c.status == 0 ? "PNG bytes" : "old image");
    EXPECT_TRUE(file_exists(dir.file("s.m")));
    EXPECT_EQ(names_in(dir.file("tmp")), "");
  }
}

// Whether the process has ended: gone, or a zombie nobody has reaped yet.
bool ended(pid_t pid) {
  std::string stat;
  try {
    stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  } catch (const std::exception&) {
  }
  const auto close_paren = stat.rfind(')');
  return stat.empty() || (close_paren != std::string::npos && stat.compare(close_paren, 4, ") Z ") == 0);
}

// Killed while Octave draws: Octave goes with it, and so does what Octave
// started (a gnuplot), the scratch folder with whatever they made there,
// and the images' temporary files; the old image stays.
TEST(PlotFunctionProgram, LeavesNoScratchFolderWhenKilledWhileDrawing) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    write_file(dir.file("a.png"), "old image");
    const FakeOctave octave(dir,
                            "mkfifo \"$TMPDIR/oct-fifo\"\n"
                            "sleep 120 & echo $! >../../gnuplot.pid\n"
                            "echo $$ >../../octave.pid.new && mv ../../octave.pid.new ../../octave.pid\n"
                            "exec sleep 120\n");
    // The stand-in finds octave.pid two folders up: TMPDIR/plot_function.XXXXXX.
    const pid_t pid =
        start_quietly({"--png", dir.file("a.png"), "heaviside_step_function", "0", "1", "4", dir.file("s.m")},
                      octave.options.env);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!file_exists(dir.file("octave.pid")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(file_exists(dir.file("octave.pid")));
    const pid_t octave_pid = std::stoi(read_file(dir.file("octave.pid")));
    const pid_t gnuplot_pid = std::stoi(read_file(dir.file("gnuplot.pid")));
    kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
    EXPECT_EQ(names_in(dir.file("tmp")), "");
    EXPECT_EQ(names_in(dir.path()), "a.png\nbin\ngnuplot.pid\noctave.pid\ns.m\ntmp\n");
    EXPECT_EQ(read_file(dir.file("a.png")), "old image");
    for (const pid_t helper : {octave_pid, gnuplot_pid}) {
      while (!ended(helper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_TRUE(ended(helper)) << "helper " << helper << " still runs";
    }
  }
}

// The processes of a group still running.
std::vector<int> running_in_group(pid_t group) {
  std::vector<int> pids;
  for (const auto& p : etudes::test::running_processes())
    if (p.pgrp == group) pids.push_back(p.pid);
  return pids;
}

// What Octave leaves running in its group when it ends (a gnuplot waiting
// on a pipe nobody will open) ends with it.
TEST(PlotFunctionProgram, EndsWhatOctaveLeftRunning) {
  TempDir dir;
  const FakeOctave octave(dir,
                          "sleep 120 & echo $! >../../gnuplot.pid\n"
                          "printf 'PNG bytes' >image.png\n");
  const auto r = run(PLOT_FUNCTION_PATH,
                     {"--png", dir.file("a.png"), "heaviside_step_function", "0", "1", "4", dir.file("s.m")},
                     octave.options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("a.png")), "PNG bytes");
  const pid_t left = std::stoi(read_file(dir.file("gnuplot.pid")));
  // (A killed process ends at once: a few seconds are plenty.)
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended(left) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(ended(left)) << "what Octave started, " << left << ", still runs";
}

// Killed hard while Octave draws (SIGKILL, as the out-of-memory killer
// sends it): no handler of the program runs, yet the helper's whole group
// goes, what Octave started (a gnuplot) included, and with it the scratch
// folder and the image's temporary file; the old image stays.
TEST(PlotFunctionProgram, TakesTheHelpersGroupAlongWhenKilledHard) {
  TempDir dir;
  write_file(dir.file("a.png"), "old image");
  const FakeOctave octave(dir,
                          "sleep 120 & sleep 120 &\n"
                          "echo $$ >../../octave.pid.new && mv ../../octave.pid.new ../../octave.pid\n"
                          "exec sleep 120\n");
  const pid_t pid =
      start_quietly({"--png", dir.file("a.png"), "heaviside_step_function", "0", "1", "4", dir.file("s.m")},
                    octave.options.env);
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!file_exists(dir.file("octave.pid")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(file_exists(dir.file("octave.pid")));
  // Octave's pid is its group's number.
  const pid_t group = std::stoi(read_file(dir.file("octave.pid")));
  EXPECT_GE(running_in_group(group).size(), 3u);  // Octave and its two children, at least
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  // What the program left behind goes soon after it: a few seconds are
  // plenty.
  const auto soon = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!running_in_group(group).empty() || names_in(dir.file("tmp")) != "" ||
          names_in(dir.path()) != "a.png\nbin\noctave.pid\ns.m\ntmp\n") &&
         std::chrono::steady_clock::now() < soon)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(running_in_group(group), std::vector<int>{});
  EXPECT_EQ(names_in(dir.file("tmp")), "");
  EXPECT_EQ(names_in(dir.path()), "a.png\nbin\noctave.pid\ns.m\ntmp\n");
  EXPECT_EQ(read_file(dir.file("a.png")), "old image");
}

}  // namespace
