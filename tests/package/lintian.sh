#!/bin/sh
# Judges the packages of `make deb` (and their -dbgsym packages) as Debian
# does: lintian, every
# check on, fails on any error or warning and prints every tag it finds
# (info and pedantic ones too), with the overrides the packages carry
# (packaging/debian/*.lintian-overrides, each with the comment that says
# why) shown as such.
#   lintian.sh DIR    (DIR holds libetudes0_*.deb, libetudes-dev_*.deb, etudes_*.deb
#                      and libetudes0-dbgsym_*.ddeb, etudes-dbgsym_*.ddeb)
set -eu
dir=$1
set -- "$dir"/libetudes0_*.deb "$dir"/libetudes-dev_*.deb "$dir"/etudes_*.deb \
  "$dir"/libetudes0-dbgsym_*.ddeb "$dir"/etudes-dbgsym_*.ddeb
for deb in "$@"; do
  [ -f "$deb" ] || { echo "lintian.sh: no $deb: run make deb first"; exit 1; }
done
# lintian warns on its standard error when it runs as root; the tags are on
# its standard output. (With --show-overrides, lintian's exit status counts
# the overridden tags too: the overrides are listed by a run of their own.)
lintian --show-overrides "$@" 2>/dev/null | grep '^[NO]: ' || true
out=$(lintian --fail-on error,warning --display-level '>=pedantic' "$@" 2>/dev/null) && status=0 || status=$?
[ -z "$out" ] || echo "$out"
if [ $status -ne 0 ] || echo "$out" | grep -q '^[EW]: '; then
  echo "lintian: errors or warnings on the packages"
  exit 1
fi
echo "lintian: no error, no warning on $(for deb in "$@"; do basename "$deb"; done | tr '\n' ' ' | sed 's/ $//')"
