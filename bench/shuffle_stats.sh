#!/bin/sh
# shuffle_stats against a straightforward exact Python 3 implementation of
# the same table (bench/shuffle_stats.py: Fractions, math.comb, Eulerian
# numbers by their recurrence), on the same input in the same run.
#   sh bench/shuffle_stats.sh BUILD_DIR WORK_DIR
# BUILD_DIR: a release build (configured with -DETUDES_BENCH=ON for make bench).
# WORK_DIR: an empty scratch folder for the two outputs, which must be the
# same bytes before any timing counts.
set -eu
build=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

stats=$build/deck/shuffle_stats
anchor="python3 '$here/shuffle_stats.py'"
[ -x "$stats" ] || { echo "missing $stats (build the release preset)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed for the anchor" >&2; exit 1; }

# stats_row CARDS SHUFFLES NAME GOAL
stats_row() {
  "$stats" "$1" "$2" >"$work/ours.txt"
  sh -c "$anchor $1 $2" >"$work/anchor.txt"
  cmp -s "$work/ours.txt" "$work/anchor.txt" || {
    echo "shuffle_stats $1 $2 and the anchor print different tables" >&2
    diff "$work/ours.txt" "$work/anchor.txt" >&2 || true
    exit 1
  }
  compare "$3" "exact Python 3 (Fraction, math.comb)" "$4" \
    "'$stats' $1 $2 >/dev/null" "$anchor $1 $2 >/dev/null"
}

stats_row 500 14 "shuffle_stats 500 14" 0.05

# Scaling: half and twice the cards. The anchor needs about ten seconds for
# 1000 cards, so that row is timed over fewer rounds.
stats_row 250 14 "scaling: shuffle_stats 250 14" -
rounds=$ROUNDS
ROUNDS=3
stats_row 1000 14 "scaling: shuffle_stats 1000 14" -
ROUNDS=$rounds
