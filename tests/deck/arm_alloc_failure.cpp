// Linked into the test builds of the programs: before main runs, makes the
// n-th heap allocation fail when ETUDES_FAIL_ALLOC=n is in the environment.
#include <cstdlib>

#include "alloc_fail.h"

namespace {

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    if (const char* n = std::getenv("ETUDES_FAIL_ALLOC")) alloc_fail_nth(std::atol(n));
  }
} arm;

}  // namespace
