#!/bin/sh
# Renders each man page given with groff's man macros and all warnings on;
# fails on any warning or error. Also checks each page declares its name.
set -eu
status=0
for page in "$@"; do
  out=$(groff -man -ww -Tutf8 -z "$page" 2>&1) || true
  if [ -n "$out" ]; then
    echo "$page:"; echo "$out"; status=1
  fi
  grep -q '^\.TH ' "$page" || { echo "$page: no .TH line"; status=1; }
  grep -q '^\.SH NAME' "$page" || { echo "$page: no NAME section"; status=1; }
done
[ $status -eq 0 ] && echo "$# pages render without warnings"
exit $status
