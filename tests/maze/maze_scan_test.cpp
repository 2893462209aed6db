// The scanning queries: the documented examples, the stream positions they
// leave behind, and malformed files checked against a model of the file
// that works on a whole string instead of a stream.
#include "maze_scan.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "process.h"

namespace {

using etudes::test::read_file;
using etudes::test::TempDir;
using etudes::test::write_file;

const std::string example = "XX XX\nX   X\nXXXXX\n";

// An open stream over `bytes`, closed on destruction.
class Stream {
 public:
  explicit Stream(const std::string& bytes) : dir_(), path_(dir_.file("maze.txt")) {
    write_file(path_, bytes);
    fptr_ = fopen(path_.c_str(), "r");
  }
  ~Stream() {
    if (fptr_ != nullptr) fclose(fptr_);
  }
  FILE* get() const { return fptr_; }
  const std::string& path() const { return path_; }
  std::string out(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  std::string path_;
  FILE* fptr_ = nullptr;
};

// The answers the queries must give, worked out from the whole file.
struct Model {
  std::string bytes;

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1)
      result.push_back(bytes.substr(start, nl - start));
    if (start < bytes.size()) result.push_back(bytes.substr(start));
    return result;
  }
  std::string first_line() const { return bytes.substr(0, bytes.find('\n')); }
  int rows() const { return static_cast<int>(lines().size()); }
  int cols() const { return lines().empty() ? 0 : static_cast<int>(lines().back().size()); }
  int opening() const {
    size_t at = first_line().find(' ');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
  int paths() const { return static_cast<int>(std::count(bytes.begin(), bytes.end(), ' ')); }
  char at(int row, int col) const {
    // The test files are short, so this cannot overflow in 64 bits.
    long offset = (long{row} - 1) * (static_cast<long>(first_line().size()) + 1) + col - 1;
    if (offset < 0 || offset >= static_cast<long>(bytes.size())) return static_cast<char>(255);
    return bytes[static_cast<size_t>(offset)];
  }
  std::string one_line() const {
    std::string result = bytes;
    result.erase(std::remove(result.begin(), result.end(), '\n'), result.end());
    return result;
  }
};

TEST(MazeScan, AnswersTheExampleQuestions) {
  Stream s(example);
  int nrow = -1, ncol = -1;
  Find_maze_dimensions(s.get(), &nrow, &ncol);
  EXPECT_EQ(nrow, 3);
  EXPECT_EQ(ncol, 5);
  EXPECT_EQ(Find_opening_location(s.get()), 3);
  EXPECT_EQ(Count_path_locations(s.get()), 4);
  struct {
    int row, col;
    char expected;
  } cells[] = {{1, 1, 'X'}, {2, 3, ' '}, {3, 2, 'X'}, {1, 6, '\n'}, {4, 1, static_cast<char>(255)}};
  for (auto c : cells)
    EXPECT_EQ(Get_location_type(s.get(), c.row, c.col), c.expected) << c.row << "," << c.col;
  // An older, longer one-line file is emptied first.
  write_file(s.out("one"), "an older one-line file, longer than the maze");
  EXPECT_EQ(Represent_maze_in_one_line(s.out("one").c_str(), s.get()), 15);
  EXPECT_EQ(read_file(s.out("one")), "XX XXX   XXXXXX");
}

TEST(MazeScan, LeavesTheStreamWhereTheContractSays) {
  Stream s(example);
  int nrow, ncol;
  Find_maze_dimensions(s.get(), &nrow, &ncol);
  EXPECT_EQ(ftell(s.get()), 18);
  // Dimensions of a stream another query left at its end: nothing left.
  Find_maze_dimensions(s.get(), &nrow, &ncol);
  EXPECT_EQ(nrow, 0);
  EXPECT_EQ(ncol, 0);

  EXPECT_EQ(Find_opening_location(s.get()), 3);
  EXPECT_EQ(ftell(s.get()), 3);  // just past the space
  // Dimensions measure from there: the rest of line 1, then lines 2 and 3.
  Find_maze_dimensions(s.get(), &nrow, &ncol);
  EXPECT_EQ(nrow, 3);
  EXPECT_EQ(ncol, 5);

  EXPECT_EQ(Count_path_locations(s.get()), 4);
  EXPECT_EQ(ftell(s.get()), 18);
  EXPECT_EQ(Get_location_type(s.get(), 2, 3), ' ');
  EXPECT_EQ(ftell(s.get()), 9);                 // just past offset 8
  EXPECT_EQ(Count_path_locations(s.get()), 4);  // rewinds after the seek
  EXPECT_EQ(Represent_maze_in_one_line(s.out("one").c_str(), s.get()), 15);
  EXPECT_EQ(ftell(s.get()), 18);
  EXPECT_EQ(Find_opening_location(s.get()), 3);  // rewinds from the end

  Stream closed("XXXXX\nXXXXX\n");
  EXPECT_EQ(Find_opening_location(closed.get()), 0);
  EXPECT_EQ(ftell(closed.get()), 6);  // just past the first newline
}

TEST(MazeScan, OneLineFileThatCannotBeOpenedGivesMinusOneAndRewinds) {
  Stream s(example);
  EXPECT_EQ(Count_path_locations(s.get()), 4);
  EXPECT_EQ(Represent_maze_in_one_line(s.out("missing/one").c_str(), s.get()), -1);
  EXPECT_EQ(ftell(s.get()), 0);
  EXPECT_FALSE(etudes::test::file_exists(s.out("missing/one")));
  EXPECT_EQ(Count_path_locations(s.get()), 4);  // still usable
}

TEST(MazeScan, OneLineFileThatCannotBeWrittenGivesMinusOne) {
  Stream s(example);
  EXPECT_EQ(Represent_maze_in_one_line("/dev/full", s.get()), -1);
  EXPECT_EQ(ftell(s.get()), 0);
}

// A seekable stream over the example whose reads fail once `good` bytes
// have been read.
struct FailingRead {
  size_t position = 0;
  size_t good = 0;
};

FILE* example_failing_after(FailingRead& state) {
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    auto* s = static_cast<FailingRead*>(cookie);
    if (s->position >= s->good) {
      errno = EIO;
      return -1;
    }
    size = std::min(size, s->good - s->position);
    example.copy(buffer, size, s->position);
    s->position += size;
    return static_cast<ssize_t>(size);
  };
  io.seek = [](void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<FailingRead*>(cookie);
    if (whence == SEEK_CUR)
      *offset += static_cast<off64_t>(s->position);
    else if (whence != SEEK_SET)
      return -1;
    s->position = static_cast<size_t>(*offset);
    return 0;
  };
  return fopencookie(&state, "r", io);
}

TEST(MazeScan, OneLineFileOfAnInputThatFailsMidwayGivesMinusOne) {
  TempDir dir;
  FailingRead state;
  state.good = 7;  // the first line and a byte of the second
  FILE* in = example_failing_after(state);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(Represent_maze_in_one_line(dir.file("one").c_str(), in), -1);
  EXPECT_EQ(ftell(in), 0);
  EXPECT_EQ(read_file(dir.file("one")), "XX XXX");  // what was written stays
  fclose(in);
}

TEST(MazeScan, OneLineFileNamingTheInputItselfIsRefused) {
  // The input's own path, a hard link and a symbolic link to it: opening the
  // output would empty the maze before it is read.
  for (const char* how : {"same path", "hard link", "symbolic link"}) {
    SCOPED_TRACE(how);
    Stream s(example);
    std::string name = s.path();
    if (std::string(how) == "hard link") {
      name = s.out("hard");
      ASSERT_EQ(link(s.path().c_str(), name.c_str()), 0);
    } else if (std::string(how) == "symbolic link") {
      name = s.out("soft");
      ASSERT_EQ(symlink(s.path().c_str(), name.c_str()), 0);
    }
    EXPECT_EQ(Count_path_locations(s.get()), 4);
    EXPECT_EQ(Represent_maze_in_one_line(name.c_str(), s.get()), -1);
    EXPECT_EQ(ftell(s.get()), 0);
    EXPECT_EQ(read_file(s.path()), example);
    EXPECT_EQ(Count_path_locations(s.get()), 4);
  }
}

TEST(MazeScan, InputThatCannotBeRewoundOrReadLeavesTheOneLineFileAlone) {
  TempDir dir;
  const std::string one = dir.file("one");
  write_file(dir.file("maze.txt"), example);
  struct Case {
    const char* what;
    FILE* (*open)(const std::string& maze);
  } cases[] = {
      {"a pipe",
       [](const std::string&) {
         int fds[2];
         if (pipe(fds) != 0) return static_cast<FILE*>(nullptr);
         if (write(fds[1], example.data(), example.size()) < 0) return static_cast<FILE*>(nullptr);
         close(fds[1]);
         return fdopen(fds[0], "r");
       }},
      {"a write-only stream", [](const std::string& maze) { return fopen(maze.c_str(), "a"); }},
      {"/proc/self/mem", [](const std::string&) { return fopen("/proc/self/mem", "r"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(one, "keep");
    FILE* in = c.open(dir.file("maze.txt"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Represent_maze_in_one_line(one.c_str(), in), -1);
    fclose(in);
    EXPECT_EQ(read_file(one), "keep");
  }
  EXPECT_EQ(read_file(dir.file("maze.txt")), example);
}

TEST(MazeScan, MalformedFilesGiveTheModelsAnswers) {
  const std::string cases[] = {
      "",                                       // empty file
      "XX XX\nX   X\nXXXXX",                    // no final newline
      "XX XX\r\nX   X\r\nXXXXX\r\n",            // CRLF: the carriage return is a cell
      "X X\nX    X\nXX\n",                      // lines of different lengths
      "XX XXXXX\n",                             // one row
      "X\n \nX\n",                              // one column
      std::string("X\0 \xff\n\xff\0 X\n", 10),  // bytes 0 and 255
      "XX XX\nX   X\n\n",                       // a trailing empty line
      "\n\n\n",                                 // nothing but newlines
      "   ",                                    // one line, no newline at all
      "X\tX X\n\t \v\f\r\n",                    // only byte 32 is a path: tabs and other blanks are walls
      "XX XX\nX   X\nX",                        // a last line of one cell without its newline is a line
  };
  const int positions[][2] = {{1, 1},
                              {1, 3},
                              {2, 2},
                              {3, 5},
                              {1, 0},
                              {0, 1},
                              {-5, 2},
                              {2, -7},
                              {INT_MAX, INT_MAX},
                              {INT_MIN, INT_MIN},
                              {INT_MAX, 1},
                              {1, INT_MIN},
                              {2, 9}};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Model m{bytes};
    Stream s(bytes);
    int nrow, ncol;
    Find_maze_dimensions(s.get(), &nrow, &ncol);
    EXPECT_EQ(nrow, m.rows());
    EXPECT_EQ(ncol, m.cols());
    EXPECT_EQ(Find_opening_location(s.get()), m.opening());
    EXPECT_EQ(Count_path_locations(s.get()), m.paths());
    for (auto p : positions)
      EXPECT_EQ(Get_location_type(s.get(), p[0], p[1]), m.at(p[0], p[1])) << p[0] << "," << p[1];
    EXPECT_EQ(Represent_maze_in_one_line(s.out("one").c_str(), s.get()),
              static_cast<int>(m.one_line().size()));
    EXPECT_EQ(read_file(s.out("one")), m.one_line());
  }
}

TEST(MazeScan, OneLineFileIsWrittenWholeWithoutItsBigBuffer) {
  Stream s(example);
  const std::string one = s.out("one");
  long live = alloc_live_blocks();
  alloc_fail_from(1);  // every allocation of ours fails
  int written = Represent_maze_in_one_line(one.c_str(), s.get());
  alloc_fail_off();
  EXPECT_EQ(written, 15);
  EXPECT_EQ(read_file(s.out("one")), "XX XXX   XXXXXX");
  EXPECT_EQ(alloc_live_blocks(), live);
}

}  // namespace
