// Linked only into test builds of programs: before main runs, arms the
// allocation-failure injector from the environment, so that a test can make
// a real program meet a failed allocation. ETUDES_FAIL_ALLOC=N fails the
// N-th allocation; ETUDES_FAIL_ALLOC=from:N fails every one from the N-th on.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "alloc_fail.h"

namespace {

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char* setting = std::getenv("ETUDES_FAIL_ALLOC");
    if (!setting) return;
    if (std::strncmp(setting, "from:", 5) == 0)
      alloc_fail_from(std::atol(setting + 5));
    else
      alloc_fail_nth(std::atol(setting));
  }
} arm_from_environment;

}  // namespace

// The containers and strings of a program allocate through operator new,
// which calls the C library's malloc from inside libstdc++, where the
// injector cannot see it. Replacing it here routes those allocations
// through the wrapped malloc too, so that a test can make a std::vector's
// allocation fail and see std::bad_alloc reach the program.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
