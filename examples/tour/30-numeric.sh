#!/bin/sh
# Tour of the numeric subsystem: plot_function writes a plot script for each
# function of plot_functions; Octave, when installed, renders one to PNG.
# usage: sh examples/tour/30-numeric.sh BUILD_DIR
set -eu
build=${1:-build/release}
prog=$build/numeric/plot_function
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
for name in $("$prog" --list); do
  "$prog" "$name" -10 10 400 "$tmp/$name.m"
  printf '%-26s %6s bytes  %s...\n' "$name.m" "$(wc -c <"$tmp/$name.m")" \
    "$(sed -n 2p "$tmp/$name.m" | cut -c1-46)"
done

echo
echo "== plot_function bad input"
"$prog" unknown_function_9 0 1 4 "$tmp/bad.m" 2>&1 || echo "(exit status $?)"

octave=$(command -v octave-cli || command -v octave || true)
if [ -n "$octave" ]; then
  echo
  echo "== octave runs unknown_function_6.m and prints the figure to PNG"
  if (cd "$tmp" && QT_QPA_PLATFORM=offscreen "$octave" --no-gui --no-window-system --norc --quiet \
        --eval "set(0, 'defaultfigurevisible', 'off'); unknown_function_6; print('-dpng', 'unknown_function_6.png');" \
        >/dev/null 2>&1) && [ -s "$tmp/unknown_function_6.png" ]; then
    echo "unknown_function_6.png: $(wc -c <"$tmp/unknown_function_6.png") bytes (removed with the tour's temporary folder)"
  else
    echo "octave could not print a figure on this machine"
  fi
fi
