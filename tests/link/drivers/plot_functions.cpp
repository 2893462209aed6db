// Links plot_functions from C++: writes the documented step-function script
// to a temporary file and checks its bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "plot_functions.h"

int main() {
  const std::string want =
      "x = [0.000000e+00, 2.500000e-01, 5.000000e-01, 7.500000e-01];\n"
      "y = [5.000000e-01, 1.000000e+00, 1.000000e+00, 1.000000e+00];\n"
      "figure\nplot(x,y)\n";
  char path[] = "/tmp/etudes-plot-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  function_plot(heaviside_step_function, 0, 1, 4, path);
  std::ostringstream got;
  got << std::ifstream(path).rdbuf();
  std::remove(path);
  if (got.str() != want || unknown_function_6(0.3) != 1.6) {
    std::fprintf(stderr, "plot_functions: unexpected result\n");
    return 1;
  }
  std::printf("plot_functions (C++): script ok\n");
  return 0;
}
