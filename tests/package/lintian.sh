#!/bin/sh
# Judges the upload of `make deb` as Debian does: lintian on its .changes,
# that is the source package (.dsc and its tarballs) and every binary
# package, -dbgsym ones included, with every check on (--pedantic). Fails on
# any error or warning and prints every tag it finds, info and pedantic ones
# too, with the overrides (debian/source/lintian-overrides and
# debian/*.lintian-overrides, each with the comment that says why) shown as
# such.
#   lintian.sh DIR    (DIR holds the .changes of make deb and what it names)
set -eu
dir=$1
set -- "$dir"/*.changes
[ $# -eq 1 ] && [ -f "$1" ] || { echo "lintian.sh: no single .changes in $dir: run make deb first"; exit 1; }
changes=$1
# lintian warns on its standard error when it runs as root; the tags are on
# its standard output. (With --show-overrides, lintian's exit status counts
# the overridden tags too: the overrides are listed by a run of their own.)
lintian --pedantic --display-info --show-overrides "$changes" 2>/dev/null | grep '^[NO]: ' || true
out=$(lintian --pedantic --fail-on error,warning --display-level '>=pedantic' "$changes" 2>/dev/null) && status=0 || status=$?
[ -z "$out" ] || echo "$out"
if [ $status -ne 0 ] || echo "$out" | grep -q '^[EW]: '; then
  echo "lintian: errors or warnings on $(basename "$changes")"
  exit 1
fi
echo "lintian: no error, no warning on $(basename "$changes"): $(sed -n 's/^Binary: //p' "$changes") and the source package"
