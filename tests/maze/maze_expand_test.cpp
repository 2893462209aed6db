// maze_expand as a process: both expansions of the documented examples
// against golden files, bad input with its reasons, what a replaced OUT
// keeps, and neither a half-written OUT nor a temporary file left behind by
// a failure, a size limit or a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

using etudes::test::file_exists;
using etudes::test::matches_golden;
using etudes::test::names_in;
using etudes::test::read_file;
using etudes::test::run;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string golden = std::string(TEST_SOURCE_DIR) + "/golden";
const std::string mazes = MAZES_DIR;

// A misuse message: the reason, the usage line and the hint.
std::string misuse(const std::string& why) {
  return "maze_expand: " + why +
         "\nUsage: maze_expand rows|columns IN OUT\nTry 'maze_expand --help' for more information.\n";
}

// Names in a folder, to see that no temporary file was left behind.
TEST(MazeExpand, ExpandsTheDocumentedExamples) {
  struct {
    const char* name;
    const char* mode;
    const char* maze;
  } cases[] = {
      {"expand_rows_example", "rows", "example.txt"},
      {"expand_columns_example", "columns", "example.txt"},
      {"expand_columns_branch", "columns", "branch.txt"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto result = run(MAZE_EXPAND_PATH, {c.mode, mazes + "/" + c.maze, dir.file("out")});
    EXPECT_TRUE(matches_golden(result, golden, c.name));
    EXPECT_EQ(read_file(dir.file("out")), read_file(golden + "/" + c.name + ".maze"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});

    // OUT "-": the maze follows the printed lines on standard output.
    etudes::test::RunOptions in_dir;
    in_dir.cwd = dir.path();
    auto piped = run(MAZE_EXPAND_PATH, {c.mode, mazes + "/" + c.maze, "-"}, in_dir);
    EXPECT_EQ(piped.out,
              read_file(golden + "/" + c.name + ".out") + read_file(golden + "/" + c.name + ".maze"));
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
  }
}

TEST(MazeExpand, ReplacesAnExistingFileWhole) {
  TempDir dir;
  write_file(dir.file("out"), std::string(1000, 'z'));
  auto result = run(MAZE_EXPAND_PATH, {"rows", mazes + "/example.txt", dir.file("out")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir.file("out")), read_file(golden + "/expand_rows_example.maze"));
}

TEST(MazeExpand, ReplacedOutKeepsItsModeAndOwner) {
  const std::string expanded = read_file(golden + "/expand_rows_example.maze");
  mode_t mask = umask(0);
  umask(mask);
  struct Case {
    const char* what;
    mode_t mode;           // of the old OUT; 0: no old OUT
    mode_t creation_mask;  // the umask the program runs with
    mode_t want;           // of the new one
  } cases[] = {
      {"private file", 0600, mask, 0600},
      {"group-readable file", 0640, mask, 0640},
      {"executable file", 0750, mask, 0750},
      {"set-group-ID file", 02750, mask, 02750},  // the caller's own file and group
      {"new file", 0, mask, 0666 & ~mask},
      {"new file, no umask", 0, 0, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.mode != 0) {
      write_file(dir.file("out"), "old\n");
      ASSERT_EQ(chmod(dir.file("out").c_str(), c.mode), 0);
    }
    umask(c.creation_mask);
    auto result = run(MAZE_EXPAND_PATH, {"rows", mazes + "/example.txt", dir.file("out")});
    umask(mask);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(dir.file("out")), expanded);
    struct stat info;
    ASSERT_EQ(stat(dir.file("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.want);
  }

  // Only root may give a file away; anyone else gets the file as their
  // own, and the old group's rights do not pass to the caller's group.
  if (geteuid() != 0) GTEST_SKIP() << "owner and group are kept only where the caller may set them";
  TempDir dir;
  write_file(dir.file("out"), "old\n");
  ASSERT_EQ(chown(dir.file("out").c_str(), 65534, 65534), 0);
  ASSERT_EQ(run(MAZE_EXPAND_PATH, {"rows", mazes + "/example.txt", dir.file("out")}).status, 0);
  struct stat info;
  ASSERT_EQ(stat(dir.file("out").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);

  const auto [program, options] = etudes::test::as_nobody(dir, MAZE_EXPAND_PATH);
  write_file(dir.file("in"), read_file(mazes + "/example.txt"));
  write_file(dir.file("root_out"), "old\n");
  ASSERT_EQ(chown(dir.file("root_out").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(dir.file("root_out").c_str(), 06666), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(run(program, {"rows", dir.file("in"), dir.file("root_out")}, options).status, 0);
  ASSERT_EQ(stat(dir.file("root_out").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  // The set-ID bits go; the new group may do what the old file let anyone do.
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST(MazeExpand, SymbolicLinkOutIsFollowedEvenWhenDangling) {
  const std::string expanded = read_file(golden + "/expand_rows_example.maze");
  struct Case {
    const char* what;
    std::string link_text;  // what OUT points at, relative to the folder ("/": the folder's full name)
    int chain;              // links between: OUT -> link1 -> ... -> link<chain> -> "real"
    const char* old;        // content of the file it names; null: missing
    std::string named;      // the file that must receive the maze
  } cases[] = {
      {"link to a file", "real", 0, "old\n", "real"},
      {"dangling link", "real", 0, nullptr, "real"},
      {"dangling link into a subfolder", "sub/real", 0, nullptr, "sub/real"},
      {"chain ending in nothing", "link1", 1, nullptr, "real"},
      {"chain of ten links", "link1", 10, "old\n", "real"},
      {"absolute link", "/sub/real", 0, "old\n", "sub/real"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    mkdir(dir.file("sub").c_str(), 0755);
    if (c.old != nullptr) write_file(dir.file(c.named), c.old);
    const std::string text = c.link_text[0] == '/' ? dir.path() + c.link_text : c.link_text;
    ASSERT_EQ(symlink(text.c_str(), dir.file("link").c_str()), 0);
    for (int i = 1; i <= c.chain; ++i) {
      const std::string next = i < c.chain ? "link" + std::to_string(i + 1) : "real";
      ASSERT_EQ(symlink(next.c_str(), dir.file("link" + std::to_string(i)).c_str()), 0);
    }
    auto result = run(MAZE_EXPAND_PATH, {"rows", mazes + "/example.txt", dir.file("link")});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(dir.file(c.named)), expanded);
    struct stat info;
    ASSERT_EQ(lstat(dir.file("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }
}

TEST(MazeExpand, OutNamesUpToTheLimitAreWritten) {
  // NAME_MAX is 255: the temporary name must not grow past it.
  std::string accented = "a";  // then 127 x e-acute: 255 bytes, the cut falls inside a character
  while (accented.size() < 255) accented += "\xc3\xa9";
  for (const std::string& name :
       {std::string(248, 'o'), std::string(249, 'o'), std::string(255, 'o'), accented}) {
    SCOPED_TRACE(name.size());
    TempDir dir;
    auto result = run(MAZE_EXPAND_PATH, {"rows", mazes + "/example.txt", dir.file(name)});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(dir.file(name)), read_file(golden + "/expand_rows_example.maze"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
  }
}

TEST(MazeExpand, BadInput) {
  TempDir dir;
  write_file(dir.file("empty"), "");
  write_file(dir.file("blank_first"), "\nXXX\n");
  write_file(dir.file("binary"), std::string("\0\xff\n\x01\x02\n", 6));
  mkdir(dir.file("folder").c_str(), 0755);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);  // no writer: opening must not wait
  const std::string in = mazes + "/example.txt";
  const std::string out = dir.file("out");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
    int status;
    std::string written;  // what OUT holds afterwards; empty: no OUT
  } cases[] = {
      {"no arguments", {}, misuse("missing operand"), 2, ""},
      {"two arguments", {"rows", in}, misuse("missing operand"), 2, ""},
      {"extra argument", {"rows", in, out, "more"}, misuse("extra operand 'more'"), 2, ""},
      {"unknown mode", {"diagonal", in, out}, misuse("invalid mode 'diagonal': rows or columns"), 2, ""},
      {"an unknown option after the operands",
       {"rows", in, out, "--bogus"},
       misuse("unrecognized option '--bogus'"),
       2,
       ""},
      {"missing IN",
       {"rows", dir.file("nope"), out},
       "maze_expand: cannot open '" + dir.file("nope") + "': No such file or directory\n",
       1,
       ""},
      {"IN a directory",
       {"rows", dir.file("folder"), out},
       "maze_expand: cannot open '" + dir.file("folder") + "': Is a directory\n",
       1,
       ""},
      {"IN empty",
       {"rows", dir.file("empty"), out},
       "maze_expand: cannot load '" + dir.file("empty") + "': not a maze (empty file)\n",
       1,
       ""},
      {"IN with an empty first line",
       {"columns", dir.file("blank_first"), out},
       "maze_expand: cannot load '" + dir.file("blank_first") + "': not a maze (empty first line)\n",
       1,
       ""},
      {"IN a FIFO",
       {"rows", dir.file("fifo"), out},
       "maze_expand: cannot read '" + dir.file("fifo") + "': not a regular file\n",
       1,
       ""},
      {"IN a pipe",
       {"rows", "/dev/stdin", out},
       "maze_expand: cannot read '/dev/stdin': not a regular file\n",
       1,
       ""},
      {"IN a device",
       {"rows", "/dev/null", out},
       "maze_expand: cannot read '/dev/null': not a regular file\n",
       1,
       ""},
      {"IN unreadable",
       {"rows", "/proc/self/mem", out},
       "maze_expand: cannot read '/proc/self/mem': Input/output error\n",
       1,
       ""},
      {"OUT in a missing folder",
       {"rows", in, dir.file("missing/out")},
       "maze_expand: cannot write '" + dir.file("missing/out") + "': No such file or directory\n",
       1,
       ""},
      {"OUT a directory",
       {"rows", in, dir.file("folder")},
       "maze_expand: cannot write '" + dir.file("folder") + "': Is a directory\n",
       1,
       ""},
      {"binary bytes are cells",
       {"rows", dir.file("binary"), out},
       "",
       0,
       std::string("\0\xff\n\x01\x02\n\0\xff\n", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(out.c_str());
    etudes::test::RunOptions options;
    options.timeout_seconds = 30;
    auto result = run(MAZE_EXPAND_PATH, c.args, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    if (c.written.empty()) {
      EXPECT_FALSE(file_exists(out));
    } else {
      EXPECT_EQ(read_file(out), c.written);
    }
    std::vector<std::string> names = names_in(dir.path());
    for (const auto& name : names)
      EXPECT_TRUE(name.find("out.") == std::string::npos) << "left behind: " << name;
  }
}

TEST(MazeExpand, FileSizeLimitIsAWriteErrorNotASignal) {
  // A limit of one 512-byte block makes writing the 200 x 200 maze fail
  // part-way. The shell runs with SIGXFSZ at its default, which kills the
  // program unless it ignores the signal and takes the error from write.
  for (bool old_out : {false, true}) {
    SCOPED_TRACE(old_out ? "existing OUT" : "new OUT");
    TempDir dir;
    if (old_out) write_file(dir.file("out"), "old\n");
    auto result = run("/usr/bin/env",
                      {"--default-signal=XFSZ", "sh", "-c", "ulimit -f 1; exec \"$0\" rows \"$1\" \"$2\"",
                       MAZE_EXPAND_PATH, mazes + "/maze_201x201.txt", dir.file("out")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "maze_expand: cannot write '" + dir.file("out") + "': File too large\n");
    if (old_out) {
      EXPECT_EQ(read_file(dir.file("out")), "old\n");
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
    } else {
      EXPECT_TRUE(names_in(dir.path()).empty());
    }
  }
}

TEST(MazeExpand, ResultWiderThanIntMaxIsRefusedBeforeLoading) {
  // A first line of 2^30 + 1 cells (a sparse file of zero bytes) would give
  // 2^31 + 1 columns; 2^30 cells would still fit. Refused from the first
  // line alone, so no gigabyte is loaded. The line of 2^30 cells passes
  // that check: OUT in a missing folder is what stops it, before loading.
  TempDir dir;
  struct Case {
    long cells;
    std::string out;
    std::string err;
  } cases[] = {
      {(1L << 30) + 1, dir.file("out"),
       "maze_expand: cannot expand '" + dir.file("wide") +
           "': the result would be wider than INT_MAX (2147483647) columns\n"},
      {1L << 30, dir.file("missing/out"),
       "maze_expand: cannot write '" + dir.file("missing/out") + "': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    {
      FILE* f = fopen(dir.file("wide").c_str(), "w");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(fseek(f, c.cells, SEEK_SET), 0);
      fputc('\n', f);
      ASSERT_EQ(fclose(f), 0);
    }
    auto result = run(MAZE_EXPAND_PATH, {"columns", dir.file("wide"), c.out});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(file_exists(dir.file("out")));
  }
}

TEST(MazeExpand, FailedAllocationSaysOutOfMemoryAndLeavesNoOut) {
  // Fail each allocation in turn until the run needs none of them failed.
  TempDir dir;
  write_file(dir.file("out"), "old\n");
  const std::string in = mazes + "/example.txt";
  int status = 1;
  for (int n = 1; status != 0 && n < 100; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    etudes::test::RunOptions options;
    options.env = {{"ETUDES_FAIL_ALLOC", std::to_string(n)}};
    auto result = run(MAZE_EXPAND_FAILING_ALLOC_PATH, {"columns", in, dir.file("out")}, options);
    status = result.status;
    if (status == 0) break;
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(result.err == "maze_expand: cannot load '" + in + "': out of memory\n" ||
                result.err == "maze_expand: cannot expand '" + in + "': out of memory\n")
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(dir.file("out")), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out"});
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(dir.file("out")), read_file(golden + "/expand_columns_example.maze"));
}

// Starts maze_expand with `args`, standard output on `out_fd`, and every
// signal at its default disposition and unblocked (the test runner may
// ignore SIGPIPE, and an ignored signal would stay ignored in the child).
pid_t start_expand(const std::vector<std::string>& args, int out_fd) {
  std::vector<std::string> argv = {MAZE_EXPAND_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    dup2(out_fd, 1);
    execv(argp[0], argp.data());
    _exit(127);
  }
  return pid;
}

// The exit status of `pid`, or 128 + the signal that killed it.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(MazeExpand, KilledRunLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    int signal;
    bool reader_gone;  // standard output is a pipe nobody reads: the write raises SIGPIPE
  } cases[] = {
      {"SIGINT", SIGINT, false},
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGPIPE", SIGPIPE, false},
      {"maze_expand columns ... | true", SIGPIPE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    if (c.reader_gone) {
      close(fds[0]);
      fds[0] = -1;
    } else {
      // A full pipe: the program blocks on printing "col = ..." while its
      // temporary file exists, until the signal comes.
      fcntl(fds[1], F_SETFL, O_NONBLOCK);
      const std::string block(4096, 'x');
      while (write(fds[1], block.data(), block.size()) > 0) {
      }
      fcntl(fds[1], F_SETFL, 0);
    }
    pid_t pid = start_expand({"columns", mazes + "/maze_201x201.txt", dir.file("out")}, fds[1]);
    close(fds[1]);
    ASSERT_GT(pid, 0);
    if (!c.reader_gone) {
      // Wait for the temporary file, then kill the program.
      for (int tries = 0; tries < 3000 && names_in(dir.path()).empty(); ++tries) usleep(10000);
      EXPECT_FALSE(names_in(dir.path()).empty()) << "no temporary file appeared";
      kill(pid, c.signal);
    }
    EXPECT_EQ(wait_for(pid), 128 + c.signal);
    if (fds[0] >= 0) close(fds[0]);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
  }
}

TEST(MazeExpand, WriteFailingOnADeviceIsReported) {
  auto result = run(MAZE_EXPAND_PATH, {"rows", mazes + "/example.txt", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "maze_expand: cannot write '/dev/full': No space left on device\n");
}

TEST(MazeExpand, FullStandardOutputIsReportedAndLeavesNoOut) {
  // The printed lines, or the maze itself with OUT "-".
  for (auto [mode, out] : {std::pair{"columns", "out"}, {"rows", "-"}}) {
    SCOPED_TRACE(std::string(mode) + " " + out);
    TempDir dir;
    etudes::test::RunOptions in_dir;
    in_dir.cwd = dir.path();
    auto result = run("/bin/sh",
                      {"-c", "exec \"$0\" \"$1\" \"$2\" \"$3\" >/dev/full", MAZE_EXPAND_PATH, mode,
                       mazes + "/example.txt", out},
                      in_dir);
    EXPECT_EQ(result.err, "maze_expand: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(names_in(dir.path()).empty());
  }
}

TEST(MazeExpand, ReadOnlyOutIsNotReplaced) {
  TempDir dir;
  const auto [program, options] = etudes::test::as_nobody(dir, MAZE_EXPAND_PATH);
  write_file(dir.file("in"), read_file(mazes + "/example.txt"));
  write_file(dir.file("out"), "keep\n");
  chmod(dir.file("out").c_str(), 0444);
  auto result = run(program, {"rows", dir.file("in"), dir.file("out")}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "maze_expand: cannot write '" + dir.file("out") + "': Permission denied\n");
  EXPECT_EQ(read_file(dir.file("out")), "keep\n");
}

TEST(MazeExpand, ReadOnlyFolderIsNamedAsTheReason) {
  // OUT itself may be writable, but no temporary file can be made beside it.
  TempDir dir;
  const auto [program, options] = etudes::test::as_nobody(dir, MAZE_EXPAND_PATH);
  write_file(dir.file("in"), read_file(mazes + "/example.txt"));
  mkdir(dir.file("ro").c_str(), 0755);
  write_file(dir.file("ro/out"), "keep\n");
  chmod(dir.file("ro/out").c_str(), 0666);
  chmod(dir.file("ro").c_str(), 0555);
  struct {
    std::string out;
    std::string err;
  } cases[] = {
      {dir.file("ro/out"), "maze_expand: cannot create a temporary file beside '" + dir.file("ro/out") +
                               "': Permission denied\n"},
      {dir.file("ro/new"), "maze_expand: cannot write '" + dir.file("ro/new") + "': Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    auto result = run(program, {"rows", dir.file("in"), c.out}, options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_EQ(read_file(dir.file("ro/out")), "keep\n");
  EXPECT_EQ(names_in(dir.file("ro")), std::vector<std::string>{"out"});
  chmod(dir.file("ro").c_str(), 0755);  // so that the folder can be removed
}

}  // namespace
