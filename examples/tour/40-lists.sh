#!/bin/sh
# Tour of the linked-list subsystem: list_demo on a few word lists.
#   sh examples/tour/40-lists.sh BUILD_DIR
set -eu
demo="$1/lists/list_demo"

echo "== list_demo: a stack and a priority queue of words, drained step by step"
for words in "b a c" "pear apple fig" "b A a"; do
  echo "\$ list_demo $words"
  # shellcheck disable=SC2086 # the words are meant to be split
  "$demo" $words
done
echo "\$ list_demo    (no word: nothing written, status 1)"
status=0
"$demo" || status=$?
echo "exit status $status"
