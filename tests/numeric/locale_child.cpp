// Child process of the comma-locale test: switches to the locale named by
// the environment (LC_ALL, LOCPATH), checks that printf now writes a decimal
// comma, and writes a plot script to argv[1].
//   exit 0: written; 3: the locale could not be set; 4: it has no comma.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "plot_functions.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (!std::setlocale(LC_ALL, "")) return 3;
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  if (std::strcmp(probe, "0,5") != 0) return 4;
  function_plot(unknown_function_4, -1.5, 2.5, 8, argv[1]);
  return 0;
}
