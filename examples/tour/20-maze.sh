#!/bin/sh
# Maze tour: sh examples/tour/20-maze.sh BUILD_DIR
# Runs maze_query and maze_expand on the bundled example mazes.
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
echo "== maze_query: the generated 200 x 200 maze, row 2, column 2"
"$BUILD_DIR/maze/maze_query" "$MAZES/maze_200x200.txt" "$TMP/one_line" 2 2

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
