// The engine's heap functions: emscripten's own (dlmalloc), counted, and
// with a failure that the browser tests can ask for. emscripten defines
// malloc and its kin as weak names so that a program may put its own in
// their place, and names the originals emscripten_builtin_*.
//
// The count of live blocks lets a test check that a call, answered or
// refused, gives back every block it took; the failure on request lets it
// check that an allocation failing at any point of a call is an "out of
// memory" reply and leaves the module as usable as before. Both cost a
// counter per allocation.
#include <emscripten/emmalloc.h>
#include <emscripten/emscripten.h>

#include <malloc.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::int32_t live_blocks = 0;

// Allocations still to succeed before the one that fails; negative: none
// fails. With fail_every, every allocation from that one on fails.
std::int32_t until_failure = -1;
bool fail_every = false;

bool this_one_fails() {
  if (until_failure < 0) return false;
  if (until_failure > 0) {
    --until_failure;
    return false;
  }
  if (!fail_every) until_failure = -1;
  return true;
}

void* counted(void* block) {
  if (block) ++live_blocks;
  return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  if (this_one_fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return counted(emscripten_builtin_malloc(size));
}

void free(void* block) {
  if (!block) return;
  --live_blocks;
  emscripten_builtin_free(block);
}

void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = malloc(count * size);
  if (block) std::memset(block, 0, count * size);
  return block;
}

void* realloc(void* block, std::size_t size) {
  if (!block) return malloc(size);
  void* moved = malloc(size != 0 ? size : 1);
  if (!moved) return nullptr;  // the old block stays as it was
  const std::size_t old_size = malloc_usable_size(block);
  std::memcpy(moved, block, old_size < size ? old_size : size);
  free(block);
  return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (this_one_fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return counted(emscripten_builtin_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *result = block;
  return 0;
}

// For the tests: the blocks allocated and not yet freed.
EMSCRIPTEN_KEEPALIVE std::int32_t etudes_live_blocks() { return live_blocks; }

// For the tests: the allocation after `succeeding` more that succeed fails;
// with `every`, so does every one after it. A negative count: none fails.
EMSCRIPTEN_KEEPALIVE void etudes_fail_allocation(std::int32_t succeeding, bool every) {
  until_failure = succeeding;
  fail_every = every;
}

}  // extern "C"
