#!/bin/sh
# The WebAssembly engine in headless Chromium against the native programs
# of BUILD_DIR, and the gzipped size of etudes.js and etudes.wasm:
# web/bench.mjs, which prints ROW lines in bench/lib.sh's format and a SIZE
# line. make bench builds build/web/ (make web) and installs the browser
# driver (web/package-lock.json) first.
#   sh bench/web.sh BUILD_DIR WORK_DIR
# BUILD_DIR: a release build of the programs; WORK_DIR is not used.
# ETUDES_WEB: the engine's folder (default build/web of the tree).
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
web=${ETUDES_WEB:-$root/build/web}
for file in "$web/etudes.js" "$web/etudes.wasm" "$root/web/node_modules/playwright-core/package.json"; do
  [ -f "$file" ] || { echo "missing $file: run make web and make bench (which installs the driver)" >&2; exit 1; }
done
command -v node >/dev/null || { echo "node is needed to drive Chromium" >&2; exit 1; }
ROUNDS=${ROUNDS:-7} node "$root/web/bench.mjs" "$build" "$web"
