#!/bin/sh
# Benchmarks of the numeric subsystem.
# usage: sh bench/numeric.sh BUILD_DIR WORK_DIR
#   BUILD_DIR: a release build configured with -DETUDES_BENCH=ON
#   WORK_DIR:  an empty scratch folder
set -eu
build=$1
work=$2
. "$(dirname "$0")/lib.sh"

prog=$build/bench/numeric_plot_bench
[ -x "$prog" ] || { echo "numeric.sh: $prog is missing (configure with -DETUDES_BENCH=ON)" >&2; exit 1; }

# function_plot of unknown_function_2, 1,000,000 steps, against the same
# script written through fprintf("%e"). The two files must match byte for byte.
"$prog" etudes "$work/etudes.m"
"$prog" fprintf "$work/fprintf.m"
if ! cmp "$work/etudes.m" "$work/fprintf.m"; then
  echo "numeric.sh: FAIL: function_plot and fprintf(\"%e\") wrote different bytes" >&2
  exit 1
fi
compare "function_plot, 1,000,000 steps" 'fprintf("%e") writer' 0.333 \
  "'$prog' etudes '$work/etudes.m'" "'$prog' fprintf '$work/fprintf.m'"
cmp "$work/etudes.m" "$work/fprintf.m" || { echo "numeric.sh: FAIL: outputs differ" >&2; exit 1; }
rm -f "$work/etudes.m" "$work/fprintf.m"
