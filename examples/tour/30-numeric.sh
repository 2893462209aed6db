#!/bin/sh
# Tour of the numeric subsystem: plot_function writes a plot script for each
# function it offers, its samples as columns, and with GNU Octave installed a
# picture of each; integrate integrates four of them.
# usage: sh examples/tour/30-numeric.sh BUILD_DIR
set -eu
build=${1:-build/release}
prog=$build/numeric/plot_function
integrate=$build/numeric/integrate
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== plot_function --list"
"$prog" --list

echo
echo "== plot_function heaviside_step_function 0 1 4 step.m"
"$prog" heaviside_step_function 0 1 4 "$tmp/step.m"
cat "$tmp/step.m"

echo
echo "== plot_function NAME -10 10 400 NAME.m, for each name"
# The names: the first word of each line of --list.
names=$("$prog" --list | cut -d' ' -f1)
for name in $names; do
  "$prog" "$name" -10 10 400 "$tmp/$name.m"
  printf '%-34s %6s bytes  %s...\n' "$name.m" "$(wc -c <"$tmp/$name.m")" \
    "$(sed -n 2p "$tmp/$name.m" | cut -c1-46)"
done

echo
echo "== plot_function --data unknown_function_1 0 2 20 - (points 10 to 13 of 20)"
"$prog" --data unknown_function_1 0 2 20 - | sed -n 10,13p

echo
echo "== plot_function bad input"
"$prog" unknown_function_9 0 1 4 "$tmp/bad.m" 2>&1 || echo "(exit status $?)"

echo
echo "== plot_function --png NAME.png NAME -10 10 400 NAME.m, for each name"
if command -v octave >/dev/null; then
  for name in $names; do
    "$prog" --png "$tmp/$name.png" "$name" -10 10 400 "$tmp/$name.m"
    printf '%-36s %6s bytes (removed with the tour'"'"'s temporary folder)\n' "$name.png" \
      "$(wc -c <"$tmp/$name.png")"
  done
else
  "$prog" --png "$tmp/step.png" heaviside_step_function -1 1 400 "$tmp/step.m" 2>&1 || echo "(exit status $?)"
fi

echo
echo "== integrate function_to_be_integrated 0 3 (26/3)"
"$integrate" function_to_be_integrated 0 3
echo
echo "== integrate unknown_function_3 0 25.132741228718345 (four periods of the square wave: 0)"
"$integrate" unknown_function_3 0 25.132741228718345
echo
echo "== integrate --tolerance 1e-6 unknown_function_6 -5 15 (two periods of the force curve)"
"$integrate" --tolerance 1e-6 unknown_function_6 -5 15
echo
echo "== integrate --tolerance 1e-6 unknown_function_6_steps -5 15 (plot_function's force curve, held in steps)"
"$integrate" --tolerance 1e-6 unknown_function_6_steps -5 15
