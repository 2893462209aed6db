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
before=$build/bench/integrate_before
integrate=$build/numeric/integrate
for p in "$prog" "$before"; do
  [ -x "$p" ] || { echo "numeric.sh: $p is missing (configure with -DETUDES_BENCH=ON)" >&2; exit 1; }
done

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

# integrate with its error bound, against integrate as it was before
# (integrate_before: the same cuts, Boost.Math's gauss_kronrod and its own
# estimate per piece), on the same intervals at the same tolerance: many
# pieces, so that the quadrature and not the process start is timed.
integrate_row() {
  label=$1 tolerance=$2
  shift 2
  "$integrate" --tolerance "$tolerance" "$@" >/dev/null ||
    { echo "numeric.sh: FAIL: integrate --tolerance $tolerance $* did not meet its tolerance" >&2; exit 1; }
  compare "integrate $label" "integrate before its error bound (Boost gauss_kronrod)" 2 \
    "'$integrate' --tolerance $tolerance $* >/dev/null" "'$before' $* $tolerance >/dev/null"
}
integrate_row "unknown_function_2 0 1e6 (sin + cos, 318,310 pieces)" 1e-6 unknown_function_2 0 1000000
integrate_row "unknown_function_3 0 3e6 (square wave, 954,930 pieces)" 1e-10 unknown_function_3 0 3000000
integrate_row "unknown_function_6 0 4e5 (force curve, 880,000 pieces)" 1e-10 unknown_function_6 0 400000
# One piece of sine: the process and the two-double sine, not the pieces.
integrate_row "unknown_function_7 1 2 (sine, one piece)" 1e-10 unknown_function_7 1 2
