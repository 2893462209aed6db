// Linked only into test builds of programs: before main runs, arms the
// allocation-failure injector from the environment, so that a test can make
// a real program meet a failed allocation. ETUDES_FAIL_ALLOC=N fails the
// N-th allocation; ETUDES_FAIL_ALLOC=from:N fails every one from the N-th on.
#include <cstdlib>
#include <cstring>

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
