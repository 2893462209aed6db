// The output helper driven directly: a producer that
// opens its file by name must deliver its whole output before the old file
// is replaced.
#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "process.h"

// The test is linked with --wrap=fopencookie: the output's stream can be
// made to fail as it would if the C library's own allocation failed, which
// no injection into our allocations reaches.
static bool fail_fopencookie = false;
extern "C" std::FILE* __real_fopencookie(void* cookie, const char* mode, cookie_io_functions_t io);
extern "C" std::FILE* __wrap_fopencookie(void* cookie, const char* mode, cookie_io_functions_t io) {
  if (fail_fopencookie) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_fopencookie(cookie, mode, io);
}

namespace {

using etudes::test::read_file;
using etudes::test::TempDir;
using etudes::test::write_file;
using etudes::toolkit::OutputFile;

void write_text(const char* name, const char* text) {
  if (std::FILE* f = std::fopen(name, "w")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

void complete(const char* name, void*) { write_text(name, "body\nend\n"); }
void without_ending(const char* name, void*) { write_text(name, "body\n"); }
void never_opens(const char*, void*) {}
void killed_after_writing(const char* name, void*) {
  write_text(name, "body\nend\n");
  std::raise(SIGKILL);
}

TEST(OutputFile, ReplacesTheFileOnlyWithAProducersWholeOutput) {
  struct {
    const char* what;
    void (*produce)(const char*, void*);
    bool delivered;
  } const cases[] = {
      {"complete", complete, true},
      {"without its ending", without_ending, false},
      {"never opens its file", never_opens, false},
      {"killed at the end", killed_after_writing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("s.m");
    write_file(path, "old\n");
    {
      OutputFile out;
      ASSERT_TRUE(out.open(path.c_str()));
      EXPECT_EQ(out.write_by_name(c.produce, nullptr, "end\n"), c.delivered);
      if (c.delivered) {
        EXPECT_TRUE(out.commit());
      } else {
        EXPECT_EQ(out.failure(), OutputFile::Failure::producer);
      }
    }
    EXPECT_EQ(read_file(path), c.delivered ? "body\nend\n" : "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// A writer that gets no stream writes nothing; its commit must not put
// that nothing in the old file's place.
TEST(OutputFile, CommitFailsWhenTheStreamCouldNotBeMade) {
  TempDir dir;
  const std::string path = dir.file("maze");
  write_file(path, "old\n");
  OutputFile out;
  ASSERT_TRUE(out.open(path.c_str()));
  fail_fopencookie = true;
  EXPECT_EQ(out.stream(), nullptr);
  fail_fopencookie = false;
  errno = 0;
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(out.failure(), OutputFile::Failure::write);
  EXPECT_EQ(read_file(path), "old\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
