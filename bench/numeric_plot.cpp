// Writes the plot script of unknown_function_2 over [LOWER, UPPER) in N steps,
// either with function_plot ("etudes") or with a plain writer that formats
// every number through fprintf("%e") ("fprintf"), the anchor it is measured
// against. Both must produce the same bytes.
//
// usage: numeric_plot_bench etudes|fprintf FILE [N [LOWER UPPER]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plot_functions.h"

namespace {

void fprintf_plot(double (*func)(double), double lower_limit, double upper_limit, int n_steps,
                  const char* filename) {
  if (n_steps <= 0) return;
  std::FILE* f = std::fopen(filename, "w");
  if (!f) return;
  const double steps = (upper_limit - lower_limit) / static_cast<double>(n_steps);
  std::fputs("x = [", f);
  double llimit = lower_limit;
  for (int k = 0; k < n_steps - 1; ++k) {
    std::fprintf(f, "%e, ", llimit);
    llimit += steps;
  }
  std::fprintf(f, "%e];\n", llimit);
  std::fputs("y = [", f);
  llimit = lower_limit;
  for (int k = 0; k < n_steps - 1; ++k) {
    std::fprintf(f, "%e, ", func(llimit));
    llimit += steps;
  }
  std::fprintf(f, "%e];\n", func(llimit));
  std::fputs("figure\nplot(x,y)\n", f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: numeric_plot_bench etudes|fprintf FILE [N [LOWER UPPER]]\n");
    return 2;
  }
  const int n = argc >= 4 ? std::atoi(argv[3]) : 1000000;
  const double lower = argc == 6 ? std::strtod(argv[4], nullptr) : -50.0;
  const double upper = argc == 6 ? std::strtod(argv[5], nullptr) : 1234.5;
  if (std::strcmp(argv[1], "etudes") == 0) {
    function_plot(unknown_function_2, lower, upper, n, argv[2]);
  } else if (std::strcmp(argv[1], "fprintf") == 0) {
    fprintf_plot(unknown_function_2, lower, upper, n, argv[2]);
  } else {
    std::fprintf(stderr, "numeric_plot_bench: unknown writer %s\n", argv[1]);
    return 2;
  }
  return 0;
}
