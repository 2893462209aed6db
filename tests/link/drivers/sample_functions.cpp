// Links sample_functions from C++: a few documented exact values.
#include <cmath>
#include <cstdio>

#include "sample_functions.h"

int main() {
  constexpr double pi = 3.141592653589793;
  if (heaviside_step_function(-0.0) != 0.5 || unknown_function_1(1) != 1 || unknown_function_5(pi) != 1 ||
      unknown_function_6(-2.5) != 3.1 || unknown_function_8(2) != std::cos(2.0)) {
    std::fprintf(stderr, "sample_functions: unexpected value\n");
    return 1;
  }
  std::printf("sample_functions (C++): values ok\n");
  return 0;
}
