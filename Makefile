# The commands people type. Each installs the Debian packages it needs (only
# those missing) and then drives CMake through its presets. ENSURE= (empty)
# skips every package step, for those who manage their own packages.

PREFIX ?= /usr/local
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)
ENSURE ?= ./scripts/ensure-packages

# $(call need,packages...): installs the missing ones, unless ENSURE is empty.
need = $(if $(ENSURE),@$(ENSURE) $(1))

# The programs beyond the modules link these (the modules need none):
# shuffle_stats GMP, maze_render libpng, integrate Boost.Math, and every
# program's reader of real numbers fast_float (header-only).
PROGRAM_PKGS := libgmp-dev libpng-dev libboost-dev libfast-float-dev
BUILD_PKGS := cmake ninja-build g++ pkg-config $(PROGRAM_PKGS)
# The tests check integrate against integrals worked out with MPFR.
TEST_PKGS := $(BUILD_PKGS) libgtest-dev libgmock-dev libmpfr-dev groff-base man-db
CLANG_PKGS := clang libclang-rt-14-dev

# ctest skips the numeric tests that run GNU Octave where it is missing; this
# says so after its summary, with the Debian packages that enable them.
OCTAVE_PKGS := octave gnuplot-nox fonts-freefont-otf
octave_note = @command -v octave >/dev/null || echo "note: GNU Octave is not installed, so the numeric tests that run it were skipped (PlotFunctionOctave.*, FunctionPlot.OctaveRunsTheScriptAndReadsTheSamples); the Debian packages $(OCTAVE_PKGS) enable them"

.PHONY: all build tour test test-asan test-valgrind fuzz-smoke format format-check install uninstall deb lintian reproducible autopkgtest bench figures mutants web test-web bench-web serve web-screenshots clean

all: build

build:
	$(call need,$(BUILD_PKGS))
	cmake --preset release -DETUDES_TESTS=OFF $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS)

# Runs every program on its bundled example inputs, each under a heading.
tour: build
	@for script in examples/tour/*.sh; do sh "$$script" build/release || exit 1; done

test:
	$(call need,$(TEST_PKGS))
	cmake --preset release -DETUDES_TESTS=ON $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)
	$(octave_note)

test-asan:
	$(call need,$(TEST_PKGS) $(CLANG_PKGS))
	cmake --preset asan -DETUDES_TESTS=ON $(CMAKE_ARGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	$(octave_note)

# The programs' process tests again, each program run under valgrind memcheck.
VALGRIND := valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all --show-leak-kinds=all -q
test-valgrind:
	$(call need,$(TEST_PKGS) valgrind)
	cmake --preset release -DETUDES_TESTS=ON $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS)
	ETUDES_RUN_WRAPPER="$(VALGRIND)" ctest --preset release -L programs -j $(JOBS)
	$(octave_note)

# Every libFuzzer target for FUZZ_SECONDS (default 60) on its seed corpus.
fuzz-smoke:
	$(call need,$(BUILD_PKGS) $(CLANG_PKGS))
	cmake --preset fuzz $(CMAKE_ARGS)
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/fuzz-smoke build/fuzz

# The house format (.clang-format) over every C and C++ file git tracks:
# format-check changes nothing and fails on any difference; format applies it.
FORMAT_FILES = git ls-files '*.c' '*.cpp' '*.h'
format-check:
	$(call need,clang-format git)
	$(FORMAT_FILES) | xargs clang-format --dry-run --Werror

format:
	$(call need,clang-format git)
	$(FORMAT_FILES) | xargs clang-format -i

# Plants each fault of tests/mutants.txt in turn in a scratch copy of the tree
# (build/mutants) and runs its subsystem's tests; fails when one goes
# unnoticed. Takes a while: run it before changing a module. MODULE=name
# plants only that module's faults.
mutants:
	$(call need,$(TEST_PKGS))
	JOBS=$(JOBS) CMAKE_ARGS="$(CMAKE_ARGS)" ./scripts/mutants $(MODULE)

# Every speed goal, measured side by side with its anchor; writes
# bench/results.md. bench/web.sh times the WebAssembly engine of build/web/
# in Chromium, so the engine is built and the browser driver installed first.
bench: web
	$(call need,$(BUILD_PKGS) libbenchmark-dev python3 $(BROWSER_TEST_PKGS))
	$(MAKE) web/node_modules/.package-lock.json
	cmake --preset bench $(CMAKE_ARGS)
	cmake --build --preset bench -j $(JOBS)
	sh bench/run.sh build/bench

# The README's figure, docs/shuffle_variation.png: shuffle_stats --csv 52 12
# plotted by gnuplot.
figures: build
	$(call need,gnuplot-nox)
	sh scripts/plot-shuffle-variation build/release docs/shuffle_variation.png

# build/web/: etudes.js and etudes.wasm (the WebAssembly engine, built by
# Debian's emscripten through the web preset), and the playground page:
# index.html, its icon, web/page/ and the chart library uPlot, which npm
# installs from web/package-lock.json when it is missing.
# Debian ships emscripten's system libraries prebuilt (a frozen cache that
# nothing writes to) and its JavaScript helpers in /usr/share/nodejs, which
# the web preset puts on node's NODE_PATH. Boost's headers stand in for GMP.
# Debian's nodejs comes without npm (the package npm); a Node.js that bundles
# its own npm needs nothing more.
NPM_PKG := $(if $(shell command -v npm),,npm)
WEB_PKGS := emscripten libboost-dev libfast-float-dev cmake ninja-build nodejs $(NPM_PKG)
web:
	$(call need,$(WEB_PKGS))
	$(MAKE) web/node_modules/.package-lock.json
	cmake --preset web $(CMAKE_ARGS)
	cmake --build --preset web -j $(JOBS)

# The browser tests (web/test/, node's test runner): Debian's Chromium driven
# by playwright-core from web/package-lock.json, against the native programs
# of the release build. npm installs the locked packages only when missing.
BROWSER_TEST_PKGS := chromium nodejs
web/node_modules/.package-lock.json: web/package-lock.json
	$(call need,nodejs $(NPM_PKG))
	cd web && npm ci --no-audit --no-fund
	touch $@
test-web: web build
	$(call need,$(BROWSER_TEST_PKGS))
	$(MAKE) web/node_modules/.package-lock.json
	ETUDES_NATIVE=build/release ETUDES_WEB=build/web node --test web/test/*.test.mjs

# Serves build/web/ on 127.0.0.1 (Python's static server) and prints the
# address; PORT picks the port (default 8000).
PORT ?= 8000
serve: web
	$(call need,python3)
	@echo "The playground: http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(PORT)

# The README's screenshots of the four panels (docs/playground-*.png), taken
# in Chromium by web/test/page-screenshots.mjs.
web-screenshots: web build
	$(call need,$(BROWSER_TEST_PKGS))
	$(MAKE) web/node_modules/.package-lock.json
	ETUDES_NATIVE=build/release ETUDES_WEB=build/web node web/test/page-screenshots.mjs docs

# The speed of the WebAssembly build against the native programs and its
# gzipped size, as ratios (web/bench.mjs prints bench/run.sh's ROW lines).
bench-web: web build
	$(call need,$(BROWSER_TEST_PKGS))
	$(MAKE) web/node_modules/.package-lock.json
	node web/bench.mjs build/release build/web

install: build
	cmake --install build/release --prefix "$(PREFIX)"

# Removes what the last `make install` put in place (its install manifest).
uninstall:
	cmake -DMANIFEST=build/release/install_manifest.txt -P cmake/uninstall.cmake

# The Debian source package of the commit checked out (HEAD) and its binary
# packages, libetudes0, libetudes-dev and etudes and the -dbgsym packages of
# the first and the last, built by dpkg-buildpackage from debian/ with
# debhelper, the test suite included (DEB_BUILD_OPTIONS=nocheck leaves it
# out), in build/package/ with the .buildinfo, the .changes and the build's
# log (scripts/build-packages). DEB_PKGS are debian/control's Build-Depends
# and the tools that make the source package.
DEB_PKGS := $(TEST_PKGS) debhelper dpkg-dev git xz-utils
deb:
	$(call need,$(DEB_PKGS))
	./scripts/build-packages $(JOBS)

# lintian --pedantic on the source and binary packages of make deb (its
# .changes): fails on any error or warning.
lintian: deb
	$(call need,lintian)
	sh tests/package/lintian.sh build/package

# The source package of make deb unpacked elsewhere and built again: the
# same binary packages, byte for byte.
reproducible: deb
	JOBS=$(JOBS) sh tests/package/rebuild.sh build/package

# The package tests of debian/tests (autopkgtest) against the packages of
# make deb, installed on this machine and purged afterwards (as root).
autopkgtest: deb
	$(call need,autopkgtest)
	sh tests/package/autopkgtest.sh build/package

clean:
	rm -rf build
