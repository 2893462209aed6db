// Linked only into the test build of list_demo: before main runs, arms the
// allocation-failure injector from ETUDES_LIST_DEMO_FAIL, "nth:N" to fail
// the N-th allocation or "from:N" to fail every one from the N-th on.
#include <cstdlib>
#include <cstring>

#include "alloc_fail.h"

namespace {

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char* spec = std::getenv("ETUDES_LIST_DEMO_FAIL");
    if (!spec) return;
    if (std::strncmp(spec, "nth:", 4) == 0) alloc_fail_nth(std::atol(spec + 4));
    if (std::strncmp(spec, "from:", 5) == 0) alloc_fail_from(std::atol(spec + 5));
  }
} arm_from_environment;

}  // namespace
