#!/bin/sh
# Deck-shuffling benchmarks: the enumerations' output into a pipe against
# cat copying the same bytes into a pipe.
#   sh bench/deck.sh BUILD_DIR WORK_DIR
# BUILD_DIR: a release build configured with -DETUDES_BENCH=ON.
# WORK_DIR: an empty scratch folder (the outputs are written there, 180 MB
# at most, and checked byte for byte against the program's size figures).
set -eu
build=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
. "$(dirname "$0")/lib.sh"

demo=$build/deck/repeat_shuffle_demo
shuffles=$build/bench/deck_shuffle_all
for p in "$demo" "$shuffles"; do
  [ -x "$p" ] || { echo "missing $p (configure with -DETUDES_BENCH=ON and build)" >&2; exit 1; }
done

# expect_size FILE BYTES: the output is what the enumeration must print.
expect_size() {
  size=$(wc -c <"$1")
  [ "$size" -eq "$2" ] || { echo "$1: $size bytes, expected $2" >&2; exit 1; }
}

# repeat_shuffle_demo CARDS K: (2^n - 2)^K lines of n + 3 bytes.
repeat_row() {
  cards=$1 k=$2 bytes=$3 name=$4 goal=$5
  out=$work/repeat_${cards}_$k.out
  "$demo" "$cards" "$k" >"$out"
  expect_size "$out" "$bytes"
  compare "$name" "cat of the same bytes into a pipe" "$goal" \
    "'$demo' $cards $k | cat >/dev/null" "cat '$out' | cat >/dev/null" anchor
  rm -f "$out"
}

# deck_shuffle_all N: every shuffle of N cards, (2^N - 2) lines of N + 3 bytes.
shuffle_row() {
  n=$1 bytes=$2 name=$3 goal=$4
  out=$work/shuffle_$n.out
  "$shuffles" "$n" >"$out"
  expect_size "$out" "$bytes"
  compare "$name" "cat of the same bytes into a pipe" "$goal" \
    "'$shuffles' $n | cat >/dev/null" "cat '$out' | cat >/dev/null" anchor
  rm -f "$out"
}

repeat_row A2345678 3 180257704 "repeat_shuffle_demo A2345678 3 into a pipe" 4
shuffle_row 20 24117202 "shuffle of 20 cards (deck_shuffle) into a pipe" 4

# Scaling: smaller runs of the same two, to compare the cost per output byte.
repeat_row A234567 3 20003760 "scaling: repeat_shuffle_demo A234567 3 (20 MB)" -
repeat_row A2345678 2 709676 "scaling: repeat_shuffle_demo A2345678 2 (0.7 MB)" -
shuffle_row 19 11534292 "scaling: shuffle of 19 cards (11.5 MB)" -
shuffle_row 18 5504982 "scaling: shuffle of 18 cards (5.5 MB)" -
