#!/bin/sh
# list_demo with 2,000 distinct pseudo-random words into a pipe, against
# cat of the same output into a pipe.
#   sh bench/lists.sh BUILD_DIR WORK_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)

"$build/bench/lists_words" 2000 >"$work/words"
# The words are lower-case letters only, so the shell's word splitting
# hands them over unchanged.
list_demo="$build/lists/list_demo $(tr '\n' ' ' <"$work/words")"
$list_demo >"$work/expected"
lines=$(wc -l <"$work/expected")
[ "$lines" -eq 4002 ] || { echo "list_demo wrote $lines lines, not 4002" >&2; exit 1; }

compare "list_demo, 2000 random words, into a pipe" "cat of the same output" 3 \
  "$list_demo | cat >/dev/null" \
  "cat '$work/expected' | cat >/dev/null" anchor
