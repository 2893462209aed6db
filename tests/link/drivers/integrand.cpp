// Links integrand from C++: the clipped square at a few points.
#include <cstdio>

#include "integrand.h"

int main() {
  if (function_to_be_integrated(-2) != 0 || function_to_be_integrated(2) != 4) {
    std::fprintf(stderr, "integrand: unexpected value\n");
    return 1;
  }
  std::printf("integrand (C++): values ok\n");
  return 0;
}
