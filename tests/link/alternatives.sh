#!/bin/sh
# sample_functions and plot_functions export the same names, with a different
# unknown_function_6 each: one C program links either library and gets that
# library's version (interpolated 1.9 or step 1.6 at 0.3).
#   alternatives.sh LIBDIR WORK_DIR    (LIBDIR: the installed libraries' folder)
set -eu
libdir=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
cat >"$work/drv.c" <<'C'
#include <stdio.h>
double unknown_function_6(double x);
int main(void) {
  printf("%.6f\n", unknown_function_6(0.3));
  return 0;
}
C
for lib in sample_functions plot_functions; do
  gcc -std=c11 -Wall -Werror "$work/drv.c" $(pkg-config --cflags --libs "etudes-$lib") -Wl,-rpath,"$libdir" -o "$work/$lib"
done
got_sample=$("$work/sample_functions")
got_plot=$("$work/plot_functions")
echo "sample_functions: $got_sample, plot_functions: $got_plot"
[ "$got_sample" = "1.900000" ] && [ "$got_plot" = "1.600000" ]
