#!/bin/sh
# Runs the package tests of debian/tests against the packages of `make deb`
# on this machine (autopkgtest's null runner): autopkgtest unpacks the
# source package, installs the binary packages of the .changes and each
# test's dependencies with apt, and runs every test against what is
# installed. The null runner cannot undo what it installs: the etudes
# packages are purged afterwards, pass or fail (the tests' other
# dependencies, compilers, CMake, Python, stay).
# Needs root (or sudo). Refuses to start when one of the packages is
# installed already.
#   autopkgtest.sh DIR    (DIR holds the .changes of make deb and what it names)
set -eu
dir=$(cd "$1" && pwd)
set -- "$dir"/*.changes
[ $# -eq 1 ] && [ -f "$1" ] || { echo "autopkgtest.sh: no single .changes in $dir: run make deb first"; exit 1; }
changes=$1
packages="etudes libetudes-dev libetudes0 etudes-dbgsym libetudes0-dbgsym"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
for package in $packages; do
  if dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$'; then
    echo "autopkgtest.sh: $package is installed already: remove it first ($sudo dpkg -P $packages)"
    exit 1
  fi
done
out=$(mktemp -d)
trap '$sudo dpkg -P $packages >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
status=0
$sudo autopkgtest --output-dir "$out/results" "$changes" -- null || status=$?
echo "autopkgtest summary:"
cat "$out/results/summary" 2>/dev/null || true
# 0: every test passed; 2: some were skipped, none failed; the rest: failures.
case $status in
  0) echo "autopkgtest: every test of debian/tests passed against the packages of $(basename "$changes")" ;;
  *) echo "autopkgtest: exit status $status"; exit 1 ;;
esac
