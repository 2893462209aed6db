#!/bin/sh
# Builds and runs the consumer drivers of one library against an installed
# tree, the way a user of the library would: a C11 and a C++20 driver, each
# once through pkg-config and once through find_package(etudes CONFIG).
#   consumer.sh PREFIX DRIVERS_DIR LIBRARY WORK_DIR
set -eu
prefix=$1 drivers=$2 lib=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"

flags=$(pkg-config --cflags --libs "etudes-$lib")
echo "pkg-config etudes-$lib: $flags"
gcc -std=c11 -Wall -Wextra -Werror "$drivers/$lib.c" $flags -o "$work/c_pkgconfig"
g++ -std=c++20 -Wall -Wextra -Werror "$drivers/$lib.cpp" $flags -o "$work/cpp_pkgconfig"
"$work/c_pkgconfig"
"$work/cpp_pkgconfig"

mkdir -p "$work/cmake"
cat >"$work/cmake/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES C CXX)
set(CMAKE_C_STANDARD 11)
set(CMAKE_CXX_STANDARD 20)
find_package(etudes CONFIG REQUIRED)
add_executable(c_cmake "$drivers/$lib.c")
target_link_libraries(c_cmake PRIVATE etudes::$lib)
add_executable(cpp_cmake "$drivers/$lib.cpp")
target_link_libraries(cpp_cmake PRIVATE etudes::$lib)
CMAKE
cmake -S "$work/cmake" -B "$work/cmake/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$work/cmake/build" >/dev/null
"$work/cmake/build/c_cmake"
"$work/cmake/build/cpp_cmake"
echo "etudes-$lib: C and C++ drivers built and ran through pkg-config and CMake"
