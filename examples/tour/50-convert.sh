#!/bin/sh
# Tour of the integer text conversion: to_base on a few numbers and bases.
#   sh examples/tour/50-convert.sh BUILD_DIR
set -eu
to_base="$1/convert/to_base"

echo "== to_base: a signed 64-bit integer in a base from 2 to 36"
for args in "255 16" "-255 16" "1000 10" "9223372036854775807 36" "--steps -10 2" \
  "--steps -9223372036854775808 2"; do
  echo "\$ to_base $args"
  # shellcheck disable=SC2086 # the arguments are meant to be split
  "$to_base" $args
done
echo "\$ to_base 10 37    (a bad base: status 2)"
status=0
"$to_base" 10 37 2>&1 || status=$?
echo "exit status $status"
