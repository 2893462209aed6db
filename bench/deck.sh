#!/bin/sh
# Deck-shuffling benchmarks: the enumerations' output into a pipe against
# cat copying the same bytes into the same kind of pipe, which is the
# machine's limit for moving them (the "limit" column is the anchor).
#   sh bench/deck.sh BUILD_DIR WORK_DIR
# BUILD_DIR: a release build configured with -DETUDES_BENCH=ON.
# WORK_DIR: an empty scratch folder (each output is written there once, 360
# MB at most, checked for its size and removed after its row).
#
# Each goal's row comes with half and double its output, to show how the
# cost grows: repeat_shuffle_demo's half is the first half of its bytes (the
# reader, dd in blocks of cat's size, stops there and the writer ends on
# SIGPIPE), its double two runs into one pipe; the 20-card
# shuffle's half is 19 cards, its double the 20 cards shuffled twice.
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

# row NAME GOAL PRODUCER TOTAL READER [BYTES]: PRODUCER's output, TOTAL bytes,
# into a pipe to READER, against cat of the same bytes from a file into the
# same READER; with BYTES, READER takes only the first BYTES of them.
row() {
  name=$1 goal=$2 producer=$3 total=$4 reader=$5 bytes=${6:-$4}
  out=$work/deck.out
  sh -c "{ $producer; }" >"$out"
  expect_size "$out" "$total"
  truncate -s "$bytes" "$out"
  compare "$name" "cat of the same bytes into a pipe" "$goal" \
    "{ $producer; } | $reader" "cat '$out' | $reader" anchor
  rm -f "$out"
}

# repeat_shuffle_demo A2345678 3: 254^3 lines of 11 bytes.
r3=180257704
row "repeat_shuffle_demo A2345678 3 into a pipe (180 MB)" 1.5 \
  "'$demo' A2345678 3" $r3 "cat >/dev/null"
row "scaling: repeat_shuffle_demo A2345678 3, its first half (90 MB)" - \
  "'$demo' A2345678 3" $r3 "dd bs=128K iflag=fullblock,count_bytes count=$((r3 / 2)) status=none >/dev/null" \
  $((r3 / 2))
row "scaling: repeat_shuffle_demo A2345678 3 twice (360 MB)" - \
  "'$demo' A2345678 3; '$demo' A2345678 3" $((2 * r3)) "cat >/dev/null"

# deck_shuffle_all N [TIMES]: 2^N - 2 lines of N + 3 bytes, TIMES over.
s20=24117202
row "shuffle of 20 cards (deck_shuffle) into a pipe (24 MB)" 1.2 \
  "'$shuffles' 20" $s20 "cat >/dev/null"
row "scaling: shuffle of 19 cards, half the bytes (11.5 MB)" - \
  "'$shuffles' 19" 11534292 "cat >/dev/null"
row "scaling: shuffle of 20 cards twice (48 MB)" - \
  "'$shuffles' 20 2" $((2 * s20)) "cat >/dev/null"
