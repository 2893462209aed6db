// plot_functions' unknown_function_6: the force table held as steps, each
// force from its own time up to the next one. A file of its own, so that the
// numeric programs can compile it into their table of functions under
// another name (module_functions.h) without function_plot.
#include "numeric_detail.h"
#include "plot_functions.h"

namespace numeric = etudes::numeric;

extern "C" double unknown_function_6(double x) {
  int i = 0;
  while (i < numeric::n_data && !(numeric::time[i] > x)) ++i;
  if (i == 0) return numeric::force[0];
  return numeric::force[i - 1];
}
