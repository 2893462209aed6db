#!/bin/sh
# Tour of the deck-shuffling programs: each run on its built-in example.
#   sh examples/tour/10-deck.sh BUILD_DIR
set -eu
bin=$1/deck

heading() { printf '\n=== %s\n' "$*"; }

heading "shuffle_demo: every outcome of one riffle shuffle of A2, A23, A234, A2345"
"$bin/shuffle_demo"

heading "interleave_demo: every interleaving of 7 with A23, then the counter digit"
"$bin/interleave_demo"
echo

heading "repeat_shuffle_demo A2 2: every outcome of two shuffles of A2"
"$bin/repeat_shuffle_demo" A2 2

heading "repeat_shuffle_demo A2345678 3: 16,387,064 outcomes of three shuffles; lines and bytes"
"$bin/repeat_shuffle_demo" A2345678 3 | wc -lc

heading "repeat_shuffle_demo --count A2345678 4: what four shuffles would print, without printing it"
"$bin/repeat_shuffle_demo" --count A2345678 4

heading "shuffle_stats 52 10: how close to random a 52-card deck is after 1 to 10 riffle shuffles"
"$bin/shuffle_stats" 52 10

heading "shuffle_stats --enumerate 5 3: the same figures from every outcome of repeat_shuffle, checked order by order"
"$bin/shuffle_stats" --enumerate 5 3 && echo "every order agrees with the closed form"
