# The commands people type. Each installs the Debian packages it needs
# (only those missing) and then drives CMake through its presets.

PREFIX ?= /usr/local
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

BUILD_PKGS := cmake ninja-build g++ pkg-config
TEST_PKGS := $(BUILD_PKGS) libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev groff-base
ENSURE := ./scripts/ensure-packages

.PHONY: all build tour test test-asan install bench clean

all: build

build:
	@$(ENSURE) $(BUILD_PKGS)
	cmake --preset release -DETUDES_TESTS=OFF $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS)

# Runs every program on its bundled example inputs, each under a heading.
tour: build
	@for script in examples/tour/*.sh; do sh "$$script" build/release || exit 1; done

test:
	@$(ENSURE) $(TEST_PKGS)
	cmake --preset release -DETUDES_TESTS=ON $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

test-asan:
	@$(ENSURE) $(TEST_PKGS)
	cmake --preset asan -DETUDES_TESTS=ON $(CMAKE_ARGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

install: build
	cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
