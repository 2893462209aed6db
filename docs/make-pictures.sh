#!/bin/sh
# Draws the pictures the README shows: the maze with maze_generate,
# maze_solve and maze_render, the plots with plot_function and GNU Octave
# (Debian packages octave, gnuplot-nox, fonts-freefont-otf).
# usage: sh docs/make-pictures.sh [BUILD_DIR]   (default build/release)
set -eu
build=${1:-build/release}
docs=$(dirname "$0")
prog=$build/numeric/plot_function
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The README's pipeline, as it shows it.
"$build/maze/maze_generate" --seed 7 41 81 | "$build/maze/maze_solve" |
  "$build/maze/maze_render" --scale 8 - "$docs/maze.png"

"$prog" --png "$docs/heaviside_step_function.png" heaviside_step_function -1 1 400 "$tmp/step.m"
"$prog" --png "$docs/unknown_function_3.png" unknown_function_3 -10 10 400 "$tmp/square.m"
"$prog" --png "$docs/unknown_function_6.png" unknown_function_6 -1 6 700 "$tmp/force.m"
