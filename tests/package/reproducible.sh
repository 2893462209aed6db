#!/bin/sh
# Builds the Debian packages twice from one commit, each in a fresh copy of
# the committed tree (git archive) in a folder of a different name and
# length, at different times, and checks that the two builds give the same
# bytes. Where a package differs, shows which of its files do.
#   reproducible.sh [COMMIT]      (default HEAD; JOBS sets the build's jobs)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$src" rev-parse "${1:-HEAD}")
jobs=${JOBS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies="a another-build-folder"
for copy in $copies; do
  mkdir -p "$work/$copy"
  git -C "$src" archive "$commit" | tar -x -C "$work/$copy"
  if ! (cd "$work/$copy" && ./scripts/build-debs "$jobs" >"$work/$copy.log" 2>&1); then
    tail -20 "$work/$copy.log"
    echo "reproducible.sh: the build in $copy failed"
    exit 1
  fi
done
status=0
count=0
for deb in "$work/a/build/package/"*.deb "$work/a/build/package/"*.ddeb; do
  name=$(basename "$deb")
  count=$((count + 1))
  other=$work/another-build-folder/build/package/$name
  if cmp -s "$deb" "$other"; then
    echo "same bytes: $name $(sha256sum "$deb" | cut -d' ' -f1)"
    continue
  fi
  status=1
  echo "differ: $name"
  for copy in $copies; do
    dpkg-deb -R "$work/$copy/build/package/$name" "$work/unpacked-$copy"
  done
  diff -r "$work/unpacked-a" "$work/unpacked-another-build-folder" || true
  rm -rf "$work/unpacked-a" "$work/unpacked-another-build-folder"
done
[ $count -eq 5 ] || { echo "reproducible.sh: $count packages built, not 5"; exit 1; }
[ $status -eq 0 ] && echo "reproducible: commit $commit gives the same 5 packages twice"
exit $status
