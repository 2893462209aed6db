// The test helpers themselves: the injector really fails the chosen
// allocation and counts live blocks, and run() captures a process faithfully.
#include <cstdlib>

#include "alloc_fail.h"
#include "process.h"

namespace {

using etudes::test::run;

// Keeps the compiler from pairing malloc with free and removing both.
void* volatile sink;

TEST(AllocFail, FailsExactlyTheNthAllocation) {
  alloc_fail_nth(2);
  void* a = std::malloc(8);
  sink = a;
  EXPECT_TRUE(alloc_fail_pending());
  void* b = std::malloc(8);
  sink = b;
  EXPECT_FALSE(alloc_fail_pending());
  void* c = std::calloc(1, 8);
  sink = c;
  alloc_fail_off();
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  std::free(a);
  std::free(c);
}

TEST(AllocFail, CountsLiveBlocks) {
  const long before = alloc_live_blocks();
  void* a = std::malloc(16);
  sink = a;
  void* b = std::realloc(nullptr, 16);
  sink = b;
  EXPECT_EQ(alloc_live_blocks(), before + 2);
  std::free(a);
  std::free(b);
  EXPECT_EQ(alloc_live_blocks(), before);
}

TEST(AllocFail, FailsEveryAllocationFromTheNth) {
  alloc_fail_from(1);
  void* a = std::malloc(1);
  sink = a;
  void* b = std::malloc(1);
  sink = b;
  alloc_fail_off();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST(Run, CapturesStdoutStderrAndStatus) {
  etudes::test::RunOptions options;
  options.input = "in";
  auto r = run("/bin/sh", {"-c", "printf 'a\\0b'; printf err >&2; cat; exit 3"}, options);
  EXPECT_EQ(r.out, std::string("a\0bin", 5));
  EXPECT_EQ(r.err, "err");
  EXPECT_EQ(r.status, 3);
}

TEST(Run, ReportsDeathBySignal) {
  auto r = run("/bin/sh", {"-c", "kill -9 $$"});
  EXPECT_EQ(r.status, 128 + 9);
}

}  // namespace
