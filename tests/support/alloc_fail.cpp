// Wrapped heap functions for the allocation-failure injector (see alloc_fail.h).
#include "alloc_fail.h"

#include <cerrno>
#include <cstddef>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace {

// Test executables are single-threaded; plain counters are enough.
long attempts = 0;
long fail_at = 0;         // 0: disarmed
bool fail_after = false;  // fail every allocation from fail_at on
bool failed = false;
long live = 0;

bool should_fail() {
  ++attempts;
  if (fail_at <= 0) return false;
  if (attempts == fail_at || (fail_after && attempts > fail_at)) {
    failed = true;
    errno = ENOMEM;
    return true;
  }
  return false;
}

void arm(long n, bool after) {
  attempts = 0;
  fail_at = n > 0 ? n : 0;
  fail_after = after;
  failed = false;
}

}  // namespace

extern "C" {

void alloc_fail_nth(long n) { arm(n, false); }
void alloc_fail_from(long n) { arm(n, true); }
void alloc_fail_off(void) { arm(0, false); }
int alloc_fail_pending(void) { return fail_at > 0 && !failed; }
long alloc_count(void) { return attempts; }
long alloc_live_blocks(void) { return live; }

void* __wrap_malloc(size_t size) {
  if (should_fail()) return nullptr;
  void* block = __real_malloc(size);
  if (block) ++live;
  return block;
}

void* __wrap_calloc(size_t count, size_t size) {
  if (should_fail()) return nullptr;
  void* block = __real_calloc(count, size);
  if (block) ++live;
  return block;
}

void* __wrap_realloc(void* block, size_t size) {
  if (should_fail()) return nullptr;
  void* moved = __real_realloc(block, size);
  if (!block && moved) ++live;
  if (block && size == 0 && !moved) --live;  // realloc(p, 0) released p
  return moved;
}

void __wrap_free(void* block) {
  if (block) --live;
  __real_free(block);
}

}  // extern "C"
