#!/bin/sh
# Reads the log of a package build (make deb's build/package/*.build) for
# warnings: the compilers' and the linker's under Debian's hardening flags,
# CMake's, and those of debhelper and dpkg's tools (dpkg-shlibdeps,
# dpkg-gensymbols, dpkg-source, ...). Fails on any, and shows them.
#   build-log.sh LOG
set -eu
log=$1
[ -f "$log" ] || { echo "build-log.sh: no $log: run make deb first"; exit 1; }
grep -q 'dpkg-buildpackage: info: full upload\|dpkg-buildpackage: info: binary-only upload' "$log" ||
  { echo "build-log.sh: $log is not the log of a finished build"; exit 1; }
warnings=$(grep -E '(^|[^[:alnum:]_])[Ww]arning( \([^)]*\))?:|CMake (Deprecation )?Warning' "$log" || true)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "build-log.sh: $(echo "$warnings" | wc -l) warnings in $(basename "$log")"
  exit 1
fi
echo "build log: no warning in $(basename "$log")"
