// The engine's heap functions: emscripten's own (dlmalloc), counted, and
// with a failure that the browser tests can ask for. emscripten defines
// malloc and its kin as weak names so that a program may put its own in
// their place, and names the originals emscripten_builtin_*.
//
// The count of live blocks lets a test check that a call, answered or
// refused, gives back every block it took; the failure on request lets it
// check that an allocation failing at any point of a call, or every
// allocation from that point on, is an "out of memory" reply and leaves the
// module as usable as before. Both cost a counter per allocation.
//
// Out of memory, a call unwinds (std::bad_alloc). emscripten's exceptions
// (thrown and caught in JavaScript) take heap blocks of their own: the
// exception object, and a small record at each landing pad on the way to
// the catch. A heap that has nothing left would make the throw itself fail
// and the module trap. So between throw_out_of_memory and the entry
// point's catch, allocations come from a small static reserve, as the C++
// runtimes' own emergency pools serve an exception that malloc cannot; and
// every failed allocation of the engine's C++ goes through there (this
// file replaces operator new).
#include "allocation.h"

#include <emscripten/emmalloc.h>
#include <emscripten/emscripten.h>

#include <malloc.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The reserve: a few blocks, far more than one throw and its landing pads
// hold at once (each record is freed as the unwinding leaves its pad).
constexpr std::size_t reserve_blocks = 16;
constexpr std::size_t reserve_block_size = 256;
alignas(16) unsigned char reserve[reserve_blocks][reserve_block_size];
bool reserve_taken[reserve_blocks];
bool unwinding = false;

void* from_reserve(std::size_t size) {
  if (size > reserve_block_size) return nullptr;
  for (std::size_t i = 0; i < reserve_blocks; ++i) {
    if (reserve_taken[i]) continue;
    reserve_taken[i] = true;
    return reserve[i];
  }
  return nullptr;
}

// The reserve's block that `block` is, or -1.
std::ptrdiff_t reserve_index(const void* block) {
  const auto* at = static_cast<const unsigned char*>(block);
  if (at < reserve[0] || at >= reserve[0] + sizeof reserve) return -1;
  return (at - reserve[0]) / static_cast<std::ptrdiff_t>(reserve_block_size);
}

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
  if (unwinding)
    if (void* block = from_reserve(size)) return block;
  if (this_one_fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return counted(emscripten_builtin_malloc(size));
}

void free(void* block) {
  if (!block) return;
  if (const std::ptrdiff_t i = reserve_index(block); i >= 0) {
    reserve_taken[i] = false;
    return;
  }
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
  const std::size_t old_size = reserve_index(block) >= 0 ? reserve_block_size : malloc_usable_size(block);
  std::memcpy(moved, block, old_size < size ? old_size : size);
  free(block);
  return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (unwinding && alignment <= 16)
    if (void* block = from_reserve(size)) return block;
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

}  // extern "C"

void throw_out_of_memory() {
  unwinding = true;
  throw std::bad_alloc();
}

void out_of_memory_caught() { unwinding = false; }

// The engine's C++ allocates through malloc, and out of memory throws
// through throw_out_of_memory.
void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (!block) throw_out_of_memory();
  return block;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = aligned_alloc(static_cast<std::size_t>(alignment), size != 0 ? size : 1);
  if (!block) throw_out_of_memory();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

extern "C" {

// For the tests: the blocks allocated and not yet freed.
EMSCRIPTEN_KEEPALIVE std::int32_t etudes_live_blocks() { return live_blocks; }

// For the tests: the allocation after `succeeding` more that succeed fails;
// with `every`, so does every one after it. A negative count: none fails.
EMSCRIPTEN_KEEPALIVE void etudes_fail_allocation(std::int32_t succeeding, bool every) {
  until_failure = succeeding;
  fail_every = every;
}

}  // extern "C"
