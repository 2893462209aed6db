/* Links integrand from C: the clipped square at a few points. */
#include <stdio.h>

#include "integrand.h"

int main(void) {
  if (function_to_be_integrated(0.5) != 0 || function_to_be_integrated(1) != 1 ||
      function_to_be_integrated(3) != 9) {
    fprintf(stderr, "integrand: unexpected value\n");
    return 1;
  }
  printf("integrand (C): values ok\n");
  return 0;
}
