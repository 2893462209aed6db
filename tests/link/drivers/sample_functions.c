/* Links sample_functions from C: a few documented exact values. */
#include <math.h>
#include <stdio.h>

#include "sample_functions.h"

int main(void) {
  const double pi = 3.141592653589793;
  if (heaviside_step_function(0) != 0.5 || unknown_function_1(2) != 4 || unknown_function_3(pi) != 0 ||
      unknown_function_4(pi) != 0.5 || unknown_function_6(7.5) != 3.1 || unknown_function_7(1) != sin(1.0)) {
    fprintf(stderr, "sample_functions: unexpected value\n");
    return 1;
  }
  printf("sample_functions (C): values ok\n");
  return 0;
}
