#!/bin/sh
# Maze tour: sh examples/tour/20-maze.sh BUILD_DIR
# Runs maze_query and maze_expand on the bundled example mazes, then makes,
# solves and draws mazes with maze_generate, maze_solve and maze_render.
set -eu
BUILD_DIR=$1
MAZES=$(dirname "$0")/../mazes
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

echo "== maze_query: the five answers for examples/mazes/example.txt, row 3, column 2"
cat "$MAZES/example.txt"
"$BUILD_DIR/maze/maze_query" "$MAZES/example.txt" "$TMP/one_line" 3 2
printf 'one-line file: "%s"\n' "$(cat "$TMP/one_line")"

echo
echo "== maze_query: the generated 201 x 201 maze, row 2, column 2"
"$BUILD_DIR/maze/maze_query" "$MAZES/maze_201x201.txt" "$TMP/one_line" 2 2

echo
echo "== maze_expand rows: examples/mazes/example.txt mirrored downwards"
"$BUILD_DIR/maze/maze_expand" rows "$MAZES/example.txt" "$TMP/tall"
cat "$TMP/tall"

echo
echo "== maze_expand columns: examples/mazes/branch.txt mirrored to the right, passage carved"
cat "$MAZES/branch.txt"
"$BUILD_DIR/maze/maze_expand" columns "$MAZES/branch.txt" "$TMP/wide"
cat "$TMP/wide"

echo
echo "== maze_expand columns: examples/mazes/maze_21x41.txt (first 7 lines of 21 x 81)"
"$BUILD_DIR/maze/maze_expand" columns "$MAZES/maze_21x41.txt" "$TMP/wide"
head -n 7 "$TMP/wide"

echo
echo "== maze_generate --seed 7 11 21: a perfect maze, the same for this seed everywhere"
"$BUILD_DIR/maze/maze_generate" --seed 7 11 21 | tee "$TMP/small.txt"

echo
echo "== maze_solve: its shortest way out, from the top opening, in dots"
"$BUILD_DIR/maze/maze_solve" "$TMP/small.txt"
printf 'cells on the route (--length): '
"$BUILD_DIR/maze/maze_solve" --length "$TMP/small.txt"

echo
echo "== maze_generate --algorithm sidewinder --seed 7 11 21, solved"
"$BUILD_DIR/maze/maze_generate" --algorithm sidewinder --seed 7 11 21 | "$BUILD_DIR/maze/maze_solve"

echo
echo "== the pipeline: maze_generate --seed 7 41 81 | maze_solve | maze_render --scale 8 - maze.png"
"$BUILD_DIR/maze/maze_generate" --seed 7 41 81 | "$BUILD_DIR/maze/maze_solve" |
  "$BUILD_DIR/maze/maze_render" --scale 8 - "$TMP/maze.png"
# Width and height: the big-endian words at bytes 16 and 20 of a PNG file.
size=$(od -An -tu1 -j16 -N8 "$TMP/maze.png" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 " x " $5*16777216 + $6*65536 + $7*256 + $8 }')
echo "maze.png: $size pixels, $(wc -c <"$TMP/maze.png") bytes (docs/maze.png is this picture)"

echo
echo "== maze_solve and maze_render on every example maze"
for maze in "$MAZES"/*.txt; do
  name=$(basename "$maze")
  if length=$("$BUILD_DIR/maze/maze_solve" --length "$maze" 2>"$TMP/err"); then
    solved="route of $length cells"
  else
    solved="maze_solve says: $(sed 's/.*: //' "$TMP/err")"
  fi
  "$BUILD_DIR/maze/maze_render" "$maze" "$TMP/$name.png"
  echo "$name: $solved; drawn in $(wc -c <"$TMP/$name.png") bytes of PNG"
done
