#!/bin/sh
# Maze benchmarks: sh bench/maze.sh BUILD_DIR WORK_DIR
# BUILD_DIR: a release build configured with -DETUDES_BENCH=ON.
# WORK_DIR: an empty scratch folder; the generated mazes (up to 200 MB each)
# are written there and removed when their size is done.
#
# For a 10,001 x 10,001 maze made by maze_generate, and for half and double
# its cell count to show how the cost grows, it compares
#   maze_query                      with the coreutils doing the same work,
#   reading + writing with maze_grid with cp of the maze file,
#   Expand_maze_column + writing    with cp of a file of the result's size,
#   maze_generate                   with cp of the maze file (same size),
#   maze_solve                      with cp of the maze file (and its peak
#                                   memory against the file's size),
#   maze_render --scale 1           with gzip -1 of the maze file.
set -eu
BUILD_DIR=$(cd "$1" && pwd)
WORK_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/lib.sh"

query=$BUILD_DIR/maze/maze_query
generate=$BUILD_DIR/maze/maze_generate
solve=$BUILD_DIR/maze/maze_solve
render=$BUILD_DIR/maze/maze_render
driver=$BUILD_DIR/bench/maze_grid_driver
peak_rss=$BUILD_DIR/bench/peak_rss
for program in "$query" "$generate" "$solve" "$render" "$driver" "$peak_rss"; do
  [ -x "$program" ] || { echo "missing $program: build with -DETUDES_BENCH=ON" >&2; exit 1; }
done

# bench_size SIDE_ROWS SIDE_COLS ROUNDS GOALS
# GOALS "yes" gives each row its goal; "no" marks the rows as scaling only.
bench_size() {
  rows=$1 cols=$2
  ROUNDS=$3
  if [ "$4" = yes ]; then
    g_query=0.5 g_copy=3 g_expand=4 g_generate=8 g_solve=8 g_render=3
  else
    g_query=- g_copy=- g_expand=- g_generate=- g_solve=- g_render=-
  fi
  label="${rows}x${cols}"
  maze=$WORK_DIR/maze_$label.txt
  "$generate" --seed 2026 "$rows" "$cols" "$maze"

  compare "maze_query $label" "wc -l; tr -cd ' ' | wc -c; tr -d '\\n' > out" "$g_query" \
    "'$query' '$maze' '$WORK_DIR/one_line' 5000 5000 >/dev/null" \
    "wc -l <'$maze' >/dev/null; tr -cd ' ' <'$maze' | wc -c >/dev/null; tr -d '\\n' <'$maze' >'$WORK_DIR/one_line_tr'" \
    "cp of the maze file" "cp '$maze' '$WORK_DIR/limit_cp'"
  rm -f "$WORK_DIR/one_line" "$WORK_DIR/one_line_tr" "$WORK_DIR/limit_cp"

  compare "maze_grid read + write $label" "cp of the maze file" "$g_copy" \
    "'$driver' copy '$maze' '$WORK_DIR/copy' >/dev/null" \
    "cp '$maze' '$WORK_DIR/copy_cp'" anchor
  cmp -s "$maze" "$WORK_DIR/copy" || { echo "maze_grid copy differs from the maze" >&2; exit 1; }
  rm -f "$WORK_DIR/copy" "$WORK_DIR/copy_cp"

  "$driver" columns "$maze" "$WORK_DIR/wide_ref" >/dev/null
  compare "Expand_maze_column + write $label" "cp of a file of the result's size" "$g_expand" \
    "'$driver' columns '$maze' '$WORK_DIR/wide' >/dev/null" \
    "cp '$WORK_DIR/wide_ref' '$WORK_DIR/wide_cp'" anchor
  rm -f "$WORK_DIR/wide" "$WORK_DIR/wide_ref" "$WORK_DIR/wide_cp"

  compare "maze_generate $label" "cp of a file of the same size" "$g_generate" \
    "'$generate' --seed 2026 $rows $cols '$WORK_DIR/generated'" \
    "cp '$maze' '$WORK_DIR/generated_cp'" anchor
  cmp -s "$maze" "$WORK_DIR/generated" || { echo "maze_generate gave another maze for the same seed" >&2; exit 1; }
  rm -f "$WORK_DIR/generated" "$WORK_DIR/generated_cp"

  compare "maze_solve $label" "cp of the maze file" "$g_solve" \
    "'$solve' '$maze' '$WORK_DIR/solved'" \
    "cp '$maze' '$WORK_DIR/solved_cp'" anchor
  rm -f "$WORK_DIR/solved_cp"
  # Peak memory: the goal is at most 3 times the maze file's size.
  kib=$("$peak_rss" "$solve" "$maze" "$WORK_DIR/solved" 2>&1 >/dev/null)
  awk -v kib="$kib" -v bytes="$(wc -c <"$maze")" -v label="$label" 'BEGIN {
    printf "MEMORY\tmaze_solve %s: peak %.1f MB for a %.1f MB maze file: %.2fx its size (goal <= 3x)\n",
      label, kib * 1024 / 1e6, bytes / 1e6, kib * 1024 / bytes }' >&2
  rm -f "$WORK_DIR/solved"

  compare "maze_render --scale 1 $label" "gzip -1 -c of the maze file to /dev/null" "$g_render" \
    "'$render' --scale 1 '$maze' /dev/null" \
    "gzip -1 -c '$maze' >/dev/null" \
    "cp of the maze file" "cp '$maze' '$WORK_DIR/render_cp'"
  rm -f "$WORK_DIR/render_cp" "$maze"
}

bench_size 10001 10001 "${ROUNDS:-7}" yes
# Scaling: half and double the cell count, fewer rounds.
bench_size 7071 7071 3 no
bench_size 14143 14143 3 no
