#!/bin/sh
# Draws the pictures the README shows, with plot_function and GNU Octave
# (Debian packages octave, gnuplot-nox, fonts-freefont-otf).
# usage: sh docs/make-pictures.sh [BUILD_DIR]   (default build/release)
set -eu
build=${1:-build/release}
docs=$(dirname "$0")
prog=$build/numeric/plot_function
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$prog" --png "$docs/heaviside_step_function.png" heaviside_step_function -1 1 400 "$tmp/step.m"
"$prog" --png "$docs/unknown_function_3.png" unknown_function_3 -10 10 400 "$tmp/square.m"
