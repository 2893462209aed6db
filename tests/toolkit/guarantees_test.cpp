// What every program promises because it runs on the toolkit, checked over
// every program that has the path, from two tables: the programs (what a run
// that prints looks like, their options) and the writers (the programs and
// modes that write an output file OUT). Each program's own tests keep what
// is its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "failing_output.h"
#include "process.h"
#include "terminal.h"

namespace {

using etudes::test::failing_sinks;
using etudes::test::FailingSink;
using etudes::test::file_exists;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::RunOptions;
using etudes::test::RunResult;
using etudes::test::TempDir;
using etudes::test::write_file;
using Args = std::vector<std::string>;

const std::string mazes = MAZES_DIR;
const std::string example = mazes + "/example.txt";
const std::string maze_201 = mazes + "/maze_201x201.txt";
const std::string solvable = mazes + "/backtracker_41x81.txt";

// ---------------------------------------------------------------------------
// The programs.

struct Program {
  const char* name;
  const char* path;
  const char* failing;                     // the build whose n-th allocation fails on request
  const char* usage;                       // null: no options at all, every argument is data
  Args prints;                             // a run that writes to standard output
  Args options_last;                       // a run with an option after the operands (empty: none)
  Args options_first;                      // the same run, the option first
  std::vector<std::string> out_of_memory;  // the messages a failed allocation may give
};

const Program programs[] = {
    {"shuffle_demo",
     SHUFFLE_DEMO_PATH,
     SHUFFLE_DEMO_FAILING_ALLOC_PATH,
     nullptr,
     {},
     {},
     {},
     {"out of memory"}},
    {"interleave_demo",
     INTERLEAVE_DEMO_PATH,
     INTERLEAVE_DEMO_FAILING_ALLOC_PATH,
     nullptr,
     {},
     {},
     {},
     {"out of memory"}},
    {"repeat_shuffle_demo",
     REPEAT_SHUFFLE_DEMO_PATH,
     REPEAT_SHUFFLE_DEMO_FAILING_ALLOC_PATH,
     "[--count] CARDS K",
     {"A234", "2"},
     {"A234", "2", "--count"},
     {"--count", "A234", "2"},
     {"out of memory"}},
    {"shuffle_stats",
     SHUFFLE_STATS_PATH,
     SHUFFLE_STATS_FAILING_ALLOC_PATH,
     "[--csv] [--enumerate] CARDS SHUFFLES",
     {"6", "4"},
     {"6", "4", "--csv"},
     {"--csv", "6", "4"},
     {"out of memory"}},
    {"maze_query",
     MAZE_QUERY_PATH,
     MAZE_QUERY_FAILING_ALLOC_PATH,
     "MAZE_FILE ONE_LINE_FILE ROW COLUMN",
     {example, "/dev/null", "1", "1"},
     {},
     {},
     {"out of memory"}},
    {"maze_expand",
     MAZE_EXPAND_PATH,
     MAZE_EXPAND_FAILING_ALLOC_PATH,
     "rows|columns IN OUT",
     {"rows", example, "-"},
     {},
     {},
     {"out of memory", "cannot load '" + example + "': out of memory",
      "cannot expand '" + example + "': out of memory"}},
    {"maze_generate",
     MAZE_GENERATE_PATH,
     MAZE_GENERATE_FAILING_ALLOC_PATH,
     "[--seed N] [--algorithm NAME] ROWS COLS [OUT]",
     {"--seed", "7", "21", "41"},
     {"21", "41", "-", "--seed", "7", "--algorithm", "sidewinder"},
     {"--seed", "7", "--algorithm", "sidewinder", "21", "41", "-"},
     {"out of memory", "cannot make a 21 x 41 maze: out of memory (it needs 399 bytes)",
      "cannot make a 21 x 41 maze: out of memory (it needs 84 bytes)"}},
    {"maze_solve",
     MAZE_SOLVE_PATH,
     MAZE_SOLVE_FAILING_ALLOC_PATH,
     "[--length] [IN [OUT]]",
     {solvable},
     {solvable, "--length"},
     {"--length", solvable},
     {"out of memory", "cannot load '" + solvable + "': out of memory",
      "cannot solve '" + solvable + "': out of memory"}},
    {"maze_render",
     MAZE_RENDER_PATH,
     MAZE_RENDER_FAILING_ALLOC_PATH,
     "[--scale N] [IN [OUT]]",
     {example, "-"},
     {example, "-", "--scale", "3"},
     {"--scale", "3", example, "-"},
     {"out of memory", "cannot load '" + example + "': out of memory",
      "cannot render '" + example + "': out of memory"}},
    {"plot_function",
     PLOT_FUNCTION_PATH,
     PLOT_FUNCTION_FAILING_ALLOC_PATH,
     "[--png IMAGE] [--svg IMAGE] [--data] NAME LOWER UPPER N FILE\n   or: plot_function --list",
     {"unknown_function_1", "0", "2", "20", "-"},
     {"unknown_function_1", "-inf", "2", "3", "-", "--data"},
     {"--data", "unknown_function_1", "-inf", "2", "3", "-"},
     {"out of memory"}},
    {"integrate",
     INTEGRATE_PATH,
     INTEGRATE_FAILING_ALLOC_PATH,
     "[--tolerance T] NAME LOWER UPPER\n   or: integrate --list",
     {"unknown_function_1", "0", "2"},
     {"unknown_function_1", "-1", "2", "--tolerance", "1e-8"},
     {"--tolerance", "1e-8", "unknown_function_1", "-1", "2"},
     {"out of memory"}},
    {"list_demo", LIST_DEMO_PATH, nullptr, nullptr, {"pear", "apple", "fig"}, {}, {}, {}},
    {"to_base",
     TO_BASE_PATH,
     TO_BASE_FAILING_ALLOC_PATH,
     "[--steps] NUMBER BASE",
     {"-255", "16"},
     {"-255", "16", "--steps"},
     {"--steps", "-255", "16"},
     {"out of memory"}},
};

std::string shown(const Args& args) {
  std::string text;
  for (const auto& a : args) text += " " + a;
  return text;
}

// Runs a shell script with $0 the program and the arguments after it. The
// first shell hands over to a second at once, so that a tool that
// ETUDES_RUN_WRAPPER puts in front of the command (valgrind) leaves the
// shells alone.
RunResult run_script(const std::string& script, const std::string& program, const Args& args,
                     const RunOptions& options = {}) {
  Args words = {"-c", "exec /bin/sh -c \"$0\" \"$@\"", script, program};
  words.insert(words.end(), args.begin(), args.end());
  return run("/bin/sh", words, options);
}

TEST(EveryProgram, AnswersHelpAndVersionAndExplainsMisuse) {
  for (const Program& p : programs) {
    if (p.usage == nullptr) continue;
    SCOPED_TRACE(p.name);
    const auto help = run(p.path, {"--help"});
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + p.name + " " + p.usage + "\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);

    const auto version = run(p.path, {"--version", "ignored"});
    EXPECT_EQ(version.out, std::string(p.name) + " (etudes) " ETUDES_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);

    const std::string usage = "\nUsage: " + std::string(p.name) + " " + p.usage + "\nTry '" + p.name +
                              " --help' for more information.\n";
    const struct {
      Args args;
      std::string why;
    } misuse[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1", "x"}, "unrecognized option '--bogus=1'"},
        {{"--help=1"}, "option '--help' doesn't allow an argument"},
        {{"-Q"}, "invalid option -- 'Q'"},
    };
    for (const auto& m : misuse) {
      SCOPED_TRACE(m.args[0]);
      const auto r = run(p.path, m.args);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, p.name + (": " + m.why) + usage);
      EXPECT_EQ(r.status, 2);
    }
    // An option that needs an argument, given last, takes none from the
    // operands before it.
    const struct {
      const char* program;
      Args args;
    } needs_argument[] = {{"maze_generate", {"5", "5", "--seed"}},
                          {"maze_render", {example, "--scale"}},
                          {"integrate", {"unknown_function_1", "0", "1", "--tolerance"}}};
    for (const auto& n : needs_argument) {
      if (n.program != std::string(p.name)) continue;
      const auto r = run(p.path, n.args);
      EXPECT_EQ(r.err, p.name + (": option '" + n.args.back() + "' requires an argument") + usage);
      EXPECT_EQ(r.status, 2);
    }
    // An abbreviation of two options names both, as getopt does; one that
    // fits a single option is that option.
    const struct {
      const char* program;
      Args args;
      const char* err;  // null: the abbreviation stands for --version
    } abbreviations[] = {
        {"maze_generate",
         {"--ver", "3", "5"},
         "option '--ver' is ambiguous; possibilities: '--verbose' '--version'"},
        {"maze_generate", {"--v=1"}, "option '--v=1' is ambiguous; possibilities: '--verbose' '--version'"},
        {"maze_generate", {"--vers"}, nullptr},
        {"to_base", {"--ver"}, nullptr},
    };
    for (const auto& a : abbreviations) {
      if (a.program != std::string(p.name)) continue;
      SCOPED_TRACE(shown(a.args));
      const auto r = run(p.path, a.args);
      EXPECT_EQ(r.err, a.err ? p.name + (": " + std::string(a.err)) + usage : "");
      EXPECT_EQ(r.status, a.err ? 2 : 0);
      if (!a.err) {
        EXPECT_EQ(r.out, std::string(p.name) + " (etudes) " ETUDES_VERSION "\n");
      }
    }
    for (const char* option : {"--help", "--version"}) {
      const auto full = run_script("exec \"$0\" \"$@\" >/dev/full", p.path, {option});
      EXPECT_EQ(full.err,
                std::string(p.name) + ": cannot write to standard output: No space left on device\n");
      EXPECT_EQ(full.status, 1);
    }
  }
}

// GNU getopt's habit: options may follow the operands. A negative number
// stays an operand, as `seq` and `printf` take it.
TEST(EveryProgram, TakesOptionsAfterTheOperands) {
  for (const Program& p : programs) {
    if (p.options_last.empty()) continue;
    SCOPED_TRACE(p.name + shown(p.options_last));
    const auto last = run(p.path, p.options_last);
    const auto first = run(p.path, p.options_first);
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err, first.err);
    EXPECT_EQ(last.out, first.out);
    EXPECT_FALSE(last.out.empty());
  }
  // `--` ends the options; the operands keep their order around it.
  const auto around = run(TO_BASE_PATH, {"-255", "--", "16"});
  EXPECT_EQ(around.out, "-FF\n");
  EXPECT_EQ(around.status, 0) << around.err;
}

// One rule for a sign of every number a program reads: a leading '+' is
// allowed and changes nothing, as strtod and atoi take it; "+-" and "++"
// are no number.
TEST(EveryProgram, TakesALeadingPlusOnEveryNumber) {
  const struct {
    const char* name;
    const char* path;
    Args plain;
    Args plus;
    Args refused;  // the same with "++" or "+-": a misuse
  } cases[] = {
      {"repeat_shuffle_demo", REPEAT_SHUFFLE_DEMO_PATH, {"A234", "2"}, {"A234", "+2"}, {"A234", "++2"}},
      {"shuffle_stats", SHUFFLE_STATS_PATH, {"6", "4"}, {"+6", "+4"}, {"+-6", "4"}},
      {"maze_generate",
       MAZE_GENERATE_PATH,
       {"--seed", "7", "21", "41"},
       {"--seed", "+7", "+21", "+41"},
       {"--seed", "7", "++21", "41"}},
      {"maze_generate",
       MAZE_GENERATE_PATH,
       {"--seed", "7", "21", "41"},
       {"--seed=+7", "21", "41"},
       {"--seed=+-7", "21", "41"}},
      {"maze_render",
       MAZE_RENDER_PATH,
       {"--scale", "2", example, "-"},
       {"--scale", "+2", example, "-"},
       {"--scale", "+-2", example, "-"}},
      {"plot_function",
       PLOT_FUNCTION_PATH,
       {"unknown_function_1", "0", "2", "20", "-"},
       {"unknown_function_1", "+0", "+2", "+20", "-"},
       {"unknown_function_1", "0", "2", "+-20", "-"}},
      {"integrate",
       INTEGRATE_PATH,
       {"--tolerance", "1e-8", "unknown_function_1", "0", "2"},
       {"--tolerance", "+1e-8", "unknown_function_1", "+0", "+2"},
       {"--tolerance", "1e-8", "unknown_function_1", "++0", "2"}},
      {"to_base", TO_BASE_PATH, {"255", "16"}, {"+255", "+16"}, {"+-255", "16"}},
      {"to_base", TO_BASE_PATH, {"255", "16"}, {"+255", "16"}, {"255", "++16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + shown(c.plus));
    const auto plain = run(c.path, c.plain);
    const auto plus = run(c.path, c.plus);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plus.status, 0) << plus.err;
    EXPECT_EQ(plus.err, "");
    EXPECT_EQ(plus.out, plain.out);
    const auto refused = run(c.path, c.refused);
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(c.name + std::string(": "), 0), 0u) << refused.err;
  }
}

// The first failed write to standard output (a full disk, a pipe nobody
// reads, a closed descriptor) ends the program with one line and status 1.
TEST(EveryProgram, ReportsAFailedWriteToStandardOutput) {
  for (const Program& p : programs) {
    for (const FailingSink& sink : failing_sinks) {
      SCOPED_TRACE(p.name + std::string(" into ") + sink.kind);
      const auto r = etudes::test::run_into(sink, p.path, p.prints);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, p.name + std::string(": cannot write to standard output: ") + sink.reason + "\n");
    }
  }
}

// A file-size limit fails the write with EFBIG, which is reported like any
// other write error: SIGXFSZ, whose default would kill the program without
// a word, is ignored. The shell runs with SIGXFSZ at its default.
TEST(EveryProgram, TakesAFileSizeLimitAsAWriteError) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    Args args = {"--default-signal=XFSZ", "sh", "-c", "ulimit -f 0; exec \"$0\" \"$@\" >\"$OUT\"", p.path};
    args.insert(args.end(), p.prints.begin(), p.prints.end());
    RunOptions options;
    options.env = {{"OUT", dir.file("out")}};
    const auto r = run("/usr/bin/env", args, options);
    EXPECT_EQ(r.status, 1);
    // (maze_generate finds the limit before it writes, and says how far it is.)
    EXPECT_EQ(r.err.rfind(p.name + std::string(": cannot write to standard output: File too large"), 0), 0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Every allocation failed in turn, those of the containers and strings
// included: one line that says "out of memory", status 1, until the run
// needs none of them failed.
TEST(EveryProgram, SaysOutOfMemoryWhenAnAllocationFails) {
  // GMP cannot return from a failed allocation, so shuffle_stats ends from
  // inside the arithmetic, its numbers still allocated: reachable, not
  // lost, but valgrind's leak check (the run wrapper of make test-valgrind)
  // counts them. It runs without a wrapper only.
  const char* wrapper = std::getenv("ETUDES_RUN_WRAPPER");
  const bool wrapped = wrapper != nullptr && *wrapper != '\0';
  for (const Program& p : programs) {
    if (p.failing == nullptr || (wrapped && p.name == std::string("shuffle_stats"))) continue;
    SCOPED_TRACE(p.name);
    int status = 1;
    int failed = 0;
    for (int n = 1; status != 0 && n < 200; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      RunOptions options;
      options.env = {{"ETUDES_FAIL_ALLOC", std::to_string(n)}};
      const auto r = run(p.failing, p.prints, options);
      status = r.status;
      if (status == 0) break;
      ++failed;
      EXPECT_EQ(status, 1);
      const std::string prefix = std::string(p.name) + ": ";
      bool known = false;
      for (const auto& message : p.out_of_memory) known = known || r.err == prefix + message + "\n";
      EXPECT_TRUE(known) << r.err;
    }
    EXPECT_EQ(status, 0);
  }
}

// ---------------------------------------------------------------------------
// The writers: every program and mode that writes an output file OUT.

// What holds a writer still while its temporary file exists, so that a
// signal can be sent then.
enum class Hold {
  in_fifo,      // IN is a FIFO without a writer: opening it waits
  image_fifo,   // an image is a FIFO without a reader: opening it waits
  full_stdout,  // it prints to standard output, a pipe that is full
  full_stderr,  // it prints to standard error, a pipe that is full
  busy,         // it writes for a long time: the test waits for the file
};

struct Writer {
  const char* what;
  const char* name;
  const char* path;
  // The arguments that write OUT; `held` is true for a run that must be
  // held still, `fifo` the FIFO to wait on.
  Args (*args)(const std::string& out, bool held, const std::string& fifo);
  Hold hold;
};

const Writer writers[] = {
    {"maze_expand", "maze_expand", MAZE_EXPAND_PATH,
     [](const std::string& out, bool held, const std::string&) {
       return Args{held ? "columns" : "rows", maze_201, out};
     },
     Hold::full_stdout},
    {"maze_generate", "maze_generate", MAZE_GENERATE_PATH,
     [](const std::string& out, bool held, const std::string&) {
       return held ? Args{"--verbose", "--seed", "7", "201", "201", out}
                   : Args{"--seed", "7", "201", "201", out};
     },
     Hold::full_stderr},
    {"maze_solve", "maze_solve", MAZE_SOLVE_PATH,
     [](const std::string& out, bool held, const std::string& fifo) {
       return Args{held ? fifo : maze_201, out};
     },
     Hold::in_fifo},
    {"maze_render", "maze_render", MAZE_RENDER_PATH,
     [](const std::string& out, bool held, const std::string& fifo) {
       return Args{"--scale", "2", held ? fifo : maze_201, out};
     },
     Hold::in_fifo},
    {"plot_function", "plot_function", PLOT_FUNCTION_PATH,
     [](const std::string& out, bool held, const std::string& fifo) {
       Args args = {"unknown_function_2", "0", "10", "2000", out};
       if (held) args.insert(args.begin(), {"--svg", fifo});
       return args;
     },
     Hold::image_fifo},
    {"plot_function --data", "plot_function", PLOT_FUNCTION_PATH,
     [](const std::string& out, bool held, const std::string&) {
       return Args{"--data", "unknown_function_2", "0", "10", held ? "2000000000" : "2000", out};
     },
     Hold::busy},
};

// What the writer writes: the same run into standard output.
std::string expected_output(const Writer& w) {
  const auto r = run(w.path, w.args("-", false, ""));
  EXPECT_EQ(r.status, 0) << w.what << ": " << r.err;
  EXPECT_GT(r.out.size(), 512u) << w.what;  // more than a 512-byte block: the size limit tests need it
  return r.out;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& dir) {
  auto names = etudes::test::names_in(dir);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(EveryWriter, ReplacesOutWholeWithItsModeAndOwner) {
  const mode_t mask = umask(0);
  umask(mask);
  struct Case {
    const char* what;
    mode_t mode;           // of the old OUT; 0: none
    mode_t creation_mask;  // the umask the program runs with
    mode_t want;           // of the new one
  } const cases[] = {
      {"private file", 0600, mask, 0600},
      {"group-readable file", 0640, mask, 0640},
      {"executable file", 0750, mask, 0750},
      {"set-group-ID file", 02750, mask, 02750},  // the caller's own file and group
      {"new file", 0, mask, 0666 & ~mask},
      {"new file, no umask", 0, 0, 0666},
  };
  for (const Writer& w : writers) {
    const std::string want = expected_output(w);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.what) + ", " + c.what);
      TempDir dir;
      const std::string out = dir.file("out");
      if (c.mode != 0) {
        write_file(out, std::string(100000, 'z'));
        ASSERT_EQ(chmod(out.c_str(), c.mode), 0);
      }
      umask(c.creation_mask);
      const auto r = run(w.path, w.args(out, false, ""));
      umask(mask);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(read_file(out), want);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
      struct stat info;
      ASSERT_EQ(stat(out.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, c.want);
    }
  }
}

// Only root may give a file away. Anyone else who replaces a file (in a
// folder open to all) gets it as their own, and no rights go further than
// the old file gave them: the set-ID bits go, and the caller's group gets
// no more than the old file gave its other users.
TEST(EveryWriter, GivesTheNewGroupNoMoreThanTheOldFileGaveOthers) {
  if (geteuid() != 0) GTEST_SKIP() << "owner and group are kept only where the caller may set them";
  const struct {
    mode_t old_mode;
    mode_t want;
  } cases[] = {{06666, 0666}, {0676, 0666}, {0662, 0622}, {0646, 0646}, {0666, 0666}};
  for (const Writer& w : writers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.what) + ", old mode " + std::to_string(c.old_mode));
      TempDir dir;
      const auto [program, options] = etudes::test::as_nobody(dir, w.path);
      write_file(dir.file("in.txt"), read_file(maze_201));
      ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
      write_file(dir.file("out"), "old\n");
      ASSERT_EQ(chown(dir.file("out").c_str(), 0, 0), 0);
      ASSERT_EQ(chmod(dir.file("out").c_str(), c.old_mode), 0);
      Args args = w.args(dir.file("out"), false, "");
      std::replace(args.begin(), args.end(), maze_201, dir.file("in.txt"));
      const auto r = run(program, args, options);
      EXPECT_EQ(r.status, 0) << r.err;
      struct stat info;
      ASSERT_EQ(stat(dir.file("out").c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, 65534u);
      EXPECT_EQ(info.st_mode & 07777, c.want);
    }
    // Owned by root, OUT passes to the user it belonged to.
    TempDir dir;
    write_file(dir.file("out"), "old\n");
    ASSERT_EQ(chown(dir.file("out").c_str(), 65534, 65534), 0);
    ASSERT_EQ(run(w.path, w.args(dir.file("out"), false, "")).status, 0);
    struct stat info;
    ASSERT_EQ(stat(dir.file("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
}

TEST(EveryWriter, FollowsSymbolicLinksEvenDanglingOnes) {
  struct Case {
    const char* what;
    std::string link_text;  // what OUT points at ("/": the folder's full name)
    int chain;              // links between: link -> link1 -> ... -> link<chain> -> "real"
    bool old;               // whether the file it names exists
    std::string named;      // the file that must receive the output
  } const cases[] = {
      {"link to a file", "real", 0, true, "real"},
      {"dangling link", "real", 0, false, "real"},
      {"dangling link into a subfolder", "sub/real", 0, false, "sub/real"},
      {"chain of ten links", "link1", 10, true, "real"},
      {"absolute link", "/sub/real", 0, true, "sub/real"},
  };
  for (const Writer& w : writers) {
    const std::string want = expected_output(w);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.what) + ", " + c.what);
      TempDir dir;
      mkdir(dir.file("sub").c_str(), 0755);
      if (c.old) write_file(dir.file(c.named), "old\n");
      const std::string text = c.link_text[0] == '/' ? dir.path() + c.link_text : c.link_text;
      ASSERT_EQ(symlink(text.c_str(), dir.file("link").c_str()), 0);
      for (int i = 1; i <= c.chain; ++i) {
        const std::string next = i < c.chain ? "link" + std::to_string(i + 1) : "real";
        ASSERT_EQ(symlink(next.c_str(), dir.file("link" + std::to_string(i)).c_str()), 0);
      }
      const auto r = run(w.path, w.args(dir.file("link"), false, ""));
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(read_file(dir.file(c.named)), want);
      struct stat info;
      ASSERT_EQ(lstat(dir.file("link").c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
  }
}

// NAME_MAX is 255: the temporary name is cut to fit, between characters.
TEST(EveryWriter, WritesNamesOfEveryLength) {
  std::string accented = "a";  // then e-acute up to 255 bytes: a cut would fall inside a character
  while (accented.size() < 255) accented += "\xc3\xa9";
  for (const Writer& w : writers) {
    const std::string want = expected_output(w);
    for (const std::string& name :
         {std::string(248, 'o'), std::string(249, 'o'), std::string(255, 'o'), accented}) {
      SCOPED_TRACE(std::string(w.what) + ", " + std::to_string(name.size()) + " bytes");
      TempDir dir;
      const auto r = run(w.path, w.args(dir.file(name), false, ""));
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(read_file(dir.file(name)), want);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
    }
  }
}

// An OUT that cannot be written stops the run before anything is made, and
// every reason is the true one.
TEST(EveryWriter, ExplainsAnOutItCannotWrite) {
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    TempDir dir;
    const auto [program, options] = etudes::test::as_nobody(dir, w.path);
    write_file(dir.file("in.txt"), read_file(maze_201));
    mkdir(dir.file("folder").c_str(), 0755);
    mkdir(dir.file("ro").c_str(), 0755);
    write_file(dir.file("ro/out"), "keep\n");
    chmod(dir.file("ro/out").c_str(), 0666);
    chmod(dir.file("ro").c_str(), 0555);
    write_file(dir.file("readonly"), "keep\n");
    chmod(dir.file("readonly").c_str(), 0444);
    const struct {
      std::string out;
      std::string err;
    } cases[] = {
        {dir.file("folder"), "cannot write '" + dir.file("folder") + "': Is a directory"},
        {dir.file("readonly"), "cannot write '" + dir.file("readonly") + "': Permission denied"},
        {dir.file("ro/out"),
         "cannot create a temporary file beside '" + dir.file("ro/out") + "': Permission denied"},
        {dir.file("ro/new"), "cannot write '" + dir.file("ro/new") + "': Permission denied"},
        {dir.file("missing/out"),
         "cannot write '" + dir.file("missing/out") + "': No such file or directory"},
        {"/dev/full", "cannot write '/dev/full': No space left on device"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.out);
      Args args = w.args(c.out, false, "");
      std::replace(args.begin(), args.end(), maze_201, dir.file("in.txt"));
      const auto r = run(program, args, options);
      EXPECT_EQ(r.err, w.name + (": " + c.err) + "\n");
      EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(read_file(dir.file("ro/out")), "keep\n");
    EXPECT_EQ(read_file(dir.file("readonly")), "keep\n");
    EXPECT_EQ(names_in(dir.file("ro")), std::vector<std::string>{"out"});
    chmod(dir.file("ro").c_str(), 0755);  // so that the folder can be removed
  }
}

// A size limit met half-way: an ordinary write error, the old OUT kept.
TEST(EveryWriter, TakesAFileSizeLimitAsAWriteError) {
  for (const Writer& w : writers) {
    for (bool old_out : {false, true}) {
      SCOPED_TRACE(std::string(w.what) + (old_out ? ", existing OUT" : ", new OUT"));
      TempDir dir;
      if (old_out) write_file(dir.file("out"), "old\n");
      Args args = {"--default-signal=XFSZ", "sh", "-c", "ulimit -f 1; exec \"$0\" \"$@\"", w.path};
      const Args own = w.args(dir.file("out"), false, "");
      args.insert(args.end(), own.begin(), own.end());
      const auto r = run("/usr/bin/env", args);
      EXPECT_EQ(r.status, 1);
      // (maze_generate finds the limit before it writes, and says how far it is.)
      const std::string message =
          w.name + std::string(": cannot write '") + dir.file("out") + "': File too large";
      EXPECT_TRUE(r.err == message + "\n" || (r.err.rfind(message + " (", 0) == 0 && r.err.ends_with(")\n")))
          << r.err;
      EXPECT_EQ(names_in(dir.path()), old_out ? std::vector<std::string>{"out"} : std::vector<std::string>{});
      if (old_out) {
        EXPECT_EQ(read_file(dir.file("out")), "old\n");
      }
    }
  }
}

// A name that stands for an open descriptor is written through it, as the
// shell's redirection would be: an append stays an append, a pipe a pipe.
TEST(EveryWriter, WritesThroughANameThatStandsForADescriptor) {
  const struct {
    const char* out;
    const char* redirect;  // of the shell that runs the program
  } cases[] = {
      {"/dev/stdout", ">>\"$LOG\""}, {"/dev/fd/1", ">>\"$LOG\""},    {"/proc/self/fd/1", ">>\"$LOG\""},
      {"/dev/fd/3", "3>>\"$LOG\""},  {"/dev/stderr", "2>>\"$LOG\""},
  };
  for (const Writer& w : writers) {
    const std::string want = expected_output(w);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.what) + " " + c.out + " " + c.redirect);
      TempDir dir;
      write_file(dir.file("log"), "log\n");
      RunOptions options;
      options.env = {{"LOG", dir.file("log")}};
      const auto r = run_script(std::string("exec \"$0\" \"$@\" ") + c.redirect, w.path,
                                w.args(c.out, false, ""), options);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(read_file(dir.file("log")), "log\n" + want);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"log"});
    }
    SCOPED_TRACE(std::string(w.what) + " into a pipe");
    const auto piped = run(w.path, w.args("/dev/stdout", false, ""));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, want);
  }
}

// A descriptor name stands for a descriptor the program was given. One
// that was not open when it started is refused as the shell would refuse
// it, before that number goes to a file of the program's own (its
// temporary file) and the output into that file. Nothing is written.
TEST(EveryWriter, RefusesANameForADescriptorItWasNotGiven) {
  const struct {
    const char* out;
    const char* redirect;  // of the shell that runs the program
  } cases[] = {
      {"/dev/fd/3", "3>&-"},  {"/proc/self/fd/3", "3>&-"}, {"/dev/fd/9", "9>&-"},
      {"/dev/stdout", ">&-"}, {"/dev/fd/1", ">&-"},        {"/dev/stderr", "2>&-"},
  };
  for (const Writer& w : writers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.what) + " " + c.out + " " + c.redirect);
      TempDir dir;
      RunOptions options;
      options.cwd = dir.path();
      const auto r = run_script(std::string("exec \"$0\" \"$@\" ") + c.redirect, w.path,
                                w.args(c.out, false, ""), options);
      EXPECT_EQ(r.status, 1);
      // (With standard error closed, the message is lost.)
      if (std::string(c.redirect) != "2>&-") {
        EXPECT_EQ(r.err, w.name + std::string(": cannot write '") + c.out + "': Bad file descriptor\n");
      }
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
    }
  }
  // An image named so: FILE and the other image are not made either.
  const struct {
    Args outputs;  // the options and FILE
    const char* redirect;
    const char* refused;
  } images[] = {
      {{"--png", "/dev/fd/3", "f.m"}, "3>&-", "/dev/fd/3"},
      {{"--svg", "a.svg", "--png", "/dev/fd/4", "f.m"}, "4>&-", "/dev/fd/4"},
      {{"--svg", "/dev/fd/3", "--png", "/dev/fd/4", "f.m"}, "3>/dev/null 4>&-", "/dev/fd/4"},
  };
  for (const auto& c : images) {
    SCOPED_TRACE(shown(c.outputs) + " " + c.redirect);
    TempDir dir;
    Args args = {"unknown_function_3", "-10", "10", "100", c.outputs.back()};
    args.insert(args.begin(), c.outputs.begin(), c.outputs.end() - 1);
    RunOptions options;
    options.cwd = dir.path();
    const auto r =
        run_script(std::string("exec \"$0\" \"$@\" ") + c.redirect, PLOT_FUNCTION_PATH, args, options);
    EXPECT_EQ(r.err, std::string("plot_function: cannot write '") + c.refused + "': Bad file descriptor\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
  }
}

// A program started with a standard descriptor closed opens it on
// /dev/null first, as coreutils' programs do, so that no file of its own
// takes the number: its messages never land in OUT. Standard input and
// output stay unusable, as they were: a read or a write of them fails
// with EBADF.
TEST(EveryWriter, KeepsItsMessagesOutOfOutWhenStartedWithoutStandardDescriptors) {
  for (const Writer& w : writers) {
    const std::string want = expected_output(w);
    for (const char* redirect : {"2>&-", "0<&- 2>&-", "0<&- >&- 2>&-"}) {
      SCOPED_TRACE(std::string(w.what) + " " + redirect);
      TempDir dir;
      // maze_generate tells its seed on standard error.
      const Args args = w.args(dir.file("out"), w.hold == Hold::full_stderr, "");
      const auto r = run_script(std::string("exec \"$0\" \"$@\" ") + redirect, w.path, args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(read_file(dir.file("out")), want);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
    }
  }
  const auto closed_in = run_script("exec \"$0\" \"$@\" 0<&-", MAZE_SOLVE_PATH, {});
  EXPECT_EQ(closed_in.err, "maze_solve: cannot read standard input: Bad file descriptor\n");
  EXPECT_EQ(closed_in.status, 1);
}

// Starts `argv` with standard output and error on the given descriptors
// (-1: /dev/null), every signal at its default disposition and unblocked
// (the test runner may ignore some, and an ignored signal stays ignored in
// the child), and no core dump.
pid_t start(const Args& args, int out_fd, int err_fd, const std::string& cwd) {
  std::vector<std::string> argv = args;
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out_fd >= 0 ? out_fd : null, 1);
    dup2(err_fd >= 0 ? err_fd : null, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(argp[0], argp.data());
    _exit(127);
  }
  return pid;
}

// A pipe whose buffer is full: a writer blocks until it is read.
void fill(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  fcntl(fd, F_SETFL, 0);
}

// Whether a temporary file stands beside OUT.
bool temporary_beside_out(const std::string& dir) {
  for (const auto& name : names_in(dir))
    if (name.rfind("out.", 0) == 0) return true;
  return false;
}

// Every signal whose default action ends the program, sent while the
// temporary file exists, removes it before the signal ends the program as
// it would have. SIGKILL cannot be caught; the faults of a program itself
// (SIGSEGV and the like) are left out.
TEST(EveryWriter, LeavesNoTemporaryFileWhenASignalEndsIt) {
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,   SIGUSR1,
                         SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};
  for (const Writer& w : writers) {
    for (const int sig : signals) {
      SCOPED_TRACE(std::string(w.what) + ", " + sigabbrev_np(sig));
      TempDir dir;
      write_file(dir.file("out"), "old\n");
      const std::string fifo = dir.file("fifo");
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      int pipe_fds[2];
      ASSERT_EQ(pipe(pipe_fds), 0);
      if (w.hold == Hold::full_stdout || w.hold == Hold::full_stderr) fill(pipe_fds[1]);
      Args argv = {w.path};
      const Args own = w.args(dir.file("out"), true, fifo);
      argv.insert(argv.end(), own.begin(), own.end());
      const pid_t pid = start(argv, w.hold == Hold::full_stdout ? pipe_fds[1] : -1,
                              w.hold == Hold::full_stderr ? pipe_fds[1] : -1, dir.path());
      close(pipe_fds[1]);
      ASSERT_GT(pid, 0);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!temporary_beside_out(dir.path()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_TRUE(temporary_beside_out(dir.path())) << "no temporary file appeared";
      // Held still where the hold is not a busy write: a moment more, so
      // that it is really waiting.
      if (w.hold != Hold::busy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(pid, sig);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      close(pipe_fds[0]);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fifo", "out"}));
      EXPECT_EQ(read_file(dir.file("out")), "old\n");
    }
  }
}

// Two outputs of one run that are one file would leave only the last one
// written: they are refused before anything is written, however they are
// named.
TEST(EveryWriter, RefusesTwoOutputsThatAreOneFile) {
  TempDir dir;
  write_file(dir.file("s.m"), "old\n");
  ASSERT_EQ(symlink("s.m", dir.file("link.png").c_str()), 0);
  ASSERT_EQ(symlink("pic", dir.file("dangling.svg").c_str()), 0);
  ASSERT_EQ(link(dir.file("s.m").c_str(), dir.file("hard.png").c_str()), 0);
  const std::string image_and_file = "plot_function: IMAGE and FILE are the same: '";
  const std::string both_images = "plot_function: the PNG and the SVG image are the same: '";
  const struct {
    Args outputs;  // the options and FILE
    std::string err;
  } cases[] = {
      {{"--png", "s.m", "s.m"}, image_and_file + "s.m'"},
      {{"--png", dir.file("s.m"), "s.m"}, image_and_file + "s.m'"},
      {{"--png", "link.png", "s.m"}, image_and_file + "s.m'"},
      {{"--png", "hard.png", "s.m"}, image_and_file + "s.m'"},
      {{"--png", "pic", "--svg", "./pic", "s.m"}, both_images + "./pic'"},
      {{"--png", "pic", "--svg", "dangling.svg", "s.m"}, both_images + "dangling.svg'"},
      {{"--svg", "-", "/dev/stdout"}, image_and_file + "/dev/stdout'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.outputs));
    Args args = {"unknown_function_1", "0", "1", "4", c.outputs.back()};
    args.insert(args.begin(), c.outputs.begin(), c.outputs.end() - 1);
    RunOptions options;
    options.cwd = dir.path();
    const auto r = run(PLOT_FUNCTION_PATH, args, options);
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("s.m")), "old\n");
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"dangling.svg", "hard.png", "link.png", "s.m"}));
  }
}

// Two names that the file system takes for one file (OUT.M and out.m,
// where case is ignored) cannot be told apart before either exists. Before
// an output is put in place, its name is checked again: leading to a file
// this run has already written, it is refused in the same words as two
// outputs that are one file, and the first output stays. A link made
// while the images are drawn (by a stand-in for Octave that waits for the
// test) stands in for such a file system here.
TEST(EveryWriter, RefusesAnOutputWhoseNameCameToLeadToAnEarlierOne) {
  const struct {
    const char* what;
    Args outputs;        // the options and FILE
    const char* later;   // the name made, once FILE is written, to lead to
    const char* target;  // this output (not yet written, for the second image)
    bool hard;           // a hard link, else a symbolic one
    std::string err;
  } cases[] = {
      {"hard link",
       {"--png", "pic.png", "f.m"},
       "pic.png",
       "f.m",
       true,
       "plot_function: IMAGE and FILE are the same: 'f.m'\n"},
      {"symbolic link",
       {"--png", "pic.png", "f.m"},
       "pic.png",
       "f.m",
       false,
       "plot_function: IMAGE and FILE are the same: 'f.m'\n"},
      {"the other image",
       {"--svg", "b.svg", "--png", "a.png", "f.m"},
       "a.png",
       "b.svg",
       false,
       "plot_function: the PNG and the SVG image are the same: 'a.png'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, tools;
    mkdir(tools.file("bin").c_str(), 0755);
    mkdir(tools.file("tmp").c_str(), 0755);
    // Draws once the test says so.
    write_file(tools.file("bin/octave"),
               "#!/bin/sh\n"
               "while [ ! -e \"$GO\" ]; do sleep 0.01; done\n"
               "printf 'PNG bytes' >image.png\n"
               "printf 'SVG bytes' >image.svg\n");
    chmod(tools.file("bin/octave").c_str(), 0755);
    Args argv = {"/usr/bin/env", "PATH=" + tools.file("bin") + ":/usr/bin:/bin",
                 "TMPDIR=" + tools.file("tmp"), "GO=" + tools.file("go"), PLOT_FUNCTION_PATH};
    argv.insert(argv.end(), c.outputs.begin(), c.outputs.end() - 1);
    argv.insert(argv.end(), {"unknown_function_1", "0", "1", "4", c.outputs.back()});
    int err_pipe[2];
    ASSERT_EQ(pipe(err_pipe), 0);
    const pid_t pid = start(argv, -1, err_pipe[1], dir.path());
    close(err_pipe[1]);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!file_exists(dir.file("f.m")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (c.hard)
      EXPECT_EQ(link(dir.file(c.target).c_str(), dir.file(c.later).c_str()), 0);
    else
      EXPECT_EQ(symlink(c.target, dir.file(c.later).c_str()), 0);
    write_file(tools.file("go"), "");
    std::string err;
    char buffer[256];
    ssize_t n;
    while ((n = read(err_pipe[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<size_t>(n));
    close(err_pipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
    const std::string script = read_file(dir.file("f.m"));
    EXPECT_EQ(script.rfind("x = [", 0), 0u) << script.substr(0, 40);
    std::vector<std::string> names = {c.later, "f.m"};
    if (c.outputs.size() > 3) names.push_back("b.svg");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names_in(dir.path()), names);
    EXPECT_EQ(names_in(tools.file("tmp")), std::vector<std::string>{});
  }
}

// A program that would write binary data to a terminal refuses, with one
// line and a hint, as gzip does.
TEST(EveryWriter, RefusesToWriteAPictureToATerminal) {
  const struct {
    const char* name;
    const char* path;
    Args args;
  } cases[] = {
      {"maze_render", MAZE_RENDER_PATH, {example}},
      {"maze_render", MAZE_RENDER_PATH, {example, "/dev/stdout"}},
      {"plot_function", PLOT_FUNCTION_PATH, {"--png", "-", "unknown_function_1", "0", "1", "4", "/dev/null"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + shown(c.args));
    // (The run ends as soon as its line is on stderr.)
    const auto r = etudes::test::run_on_terminal(c.path, c.args);
    EXPECT_EQ(r.shown, "");
    EXPECT_EQ(r.err, std::string(c.name) +
                         ": refusing to write a PNG image to a terminal: give an output file, or redirect "
                         "standard output\n");
  }
  // Text is welcome there.
  const auto text =
      etudes::test::run_on_terminal(PLOT_FUNCTION_PATH, {"unknown_function_1", "0", "1", "4", "-"});
  EXPECT_EQ(text.err, "");
  EXPECT_NE(text.shown.find("x = ["), std::string::npos);
}

}  // namespace
