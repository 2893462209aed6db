#!/bin/sh
# The source package of `make deb` rebuilds from itself to the same bytes:
# its .dsc unpacked by dpkg-source -x in an empty folder elsewhere (another
# path, another time), then built by dpkg-buildpackage -b without the test
# suite (DEB_BUILD_OPTIONS=nocheck, which must change nothing in the
# packages), gives every binary package of `make deb` again, byte for byte.
# Where a package differs, shows which of its files do.
#   rebuild.sh DIR    (DIR holds the .dsc, its tarballs and the packages of
#                      make deb; JOBS sets the build's jobs, default 2)
set -eu
dir=$(cd "$1" && pwd)
jobs=${JOBS:-2}
set -- "$dir"/*.dsc
[ $# -eq 1 ] && [ -f "$1" ] || { echo "rebuild.sh: no single .dsc in $dir: run make deb first"; exit 1; }
dsc=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/rebuilt"
cd "$work/rebuilt"
dpkg-source -x "$dsc" >"$work/unpack.log" 2>&1 || { cat "$work/unpack.log"; echo "rebuild.sh: dpkg-source -x $dsc failed"; exit 1; }
if ! (cd "$work/rebuilt"/*/ && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  echo "rebuild.sh: dpkg-buildpackage -b of the unpacked $(basename "$dsc") failed"
  exit 1
fi

status=0
count=0
for deb in "$dir"/*.deb; do
  name=$(basename "$deb")
  count=$((count + 1))
  again=$work/rebuilt/$name
  if cmp -s "$deb" "$again"; then
    echo "same bytes: $name $(sha256sum "$deb" | cut -d' ' -f1)"
    continue
  fi
  status=1
  if [ ! -f "$again" ]; then
    echo "not rebuilt: $name"
    continue
  fi
  echo "differ: $name"
  dpkg-deb -R "$deb" "$work/made"
  dpkg-deb -R "$again" "$work/again"
  diff -r "$work/made" "$work/again" || true
  rm -rf "$work/made" "$work/again"
done
for deb in "$work/rebuilt"/*.deb; do
  [ -f "$dir/$(basename "$deb")" ] || { echo "only in the rebuild: $(basename "$deb")"; status=1; }
done
[ $count -eq 5 ] || { echo "rebuild.sh: $count packages in $dir, not 5"; exit 1; }
[ $status -eq 0 ] && echo "rebuild: $(basename "$dsc") rebuilds from itself to the same $count packages"
exit $status
