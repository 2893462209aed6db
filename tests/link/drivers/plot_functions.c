/* Links plot_functions from C: writes the documented step-function script
 * to a temporary file and checks its bytes. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "plot_functions.h"

int main(void) {
  static const char want[] =
      "x = [0.000000e+00, 2.500000e-01, 5.000000e-01, 7.500000e-01];\n"
      "y = [5.000000e-01, 1.000000e+00, 1.000000e+00, 1.000000e+00];\n"
      "figure\nplot(x,y)\n";
  char path[] = "/tmp/etudes-plot-XXXXXX";
  char got[sizeof want + 16];
  size_t n;
  FILE* f;
  int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  function_plot(heaviside_step_function, 0, 1, 4, path);
  f = fopen(path, "r");
  if (!f) return 1;
  n = fread(got, 1, sizeof got, f);
  fclose(f);
  remove(path);
  if (n != sizeof want - 1 || memcmp(got, want, n) != 0 || unknown_function_6(0.3) != 1.6) {
    fprintf(stderr, "plot_functions: unexpected result\n");
    return 1;
  }
  printf("plot_functions (C): script ok\n");
  return 0;
}
