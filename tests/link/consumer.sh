#!/bin/sh
# Builds and runs the consumer drivers of one library against an installed
# tree, the way its users would: a C11 and a C++20 driver, each linked
#   - through pkg-config with the shared library (the drivers built with
#     -fvisibility=hidden, so the header alone must keep the library's names
#     and the hooks the driver defines visible),
#   - through pkg-config --static into a fully static program,
#   - through find_package(etudes CONFIG COMPONENTS LIBRARY), with
#     etudes::LIBRARY (shared) and etudes::LIBRARY_static, from a C-only
#     project and from a C++-only project.
# The drivers include the plain "LIBRARY.h", as existing drivers do; a copy
# of the C driver with the documented #include <etudes/LIBRARY.h> is built
# both ways too. The .pc file must name the prefix the tree was installed
# to, in plain paths (no "..").
# It also checks that the shared library exports exactly the names given.
# LIBDIR is the folder beneath PREFIX that holds the libraries (lib, or
# lib/x86_64-linux-gnu where the prefix is /usr on Debian).
#   consumer.sh PREFIX LIBDIR DRIVERS_DIR LIBRARY WORK_DIR EXPORTED_NAME...
set -eu
prefix=$1 libdir=$1/$2 drivers=$3 lib=$4 work=$5
shift 5
rm -rf "$work" && mkdir -p "$work"
export PKG_CONFIG_PATH="$libdir/pkgconfig"

expected=$(printf '%s\n' "$@" | sort)
exported=$(nm -D --defined-only "$libdir/lib$lib.so.0" | awk '{print $3}' | sort)
if [ "$exported" != "$expected" ]; then
  echo "lib$lib.so.0 exports:"; echo "$exported"; echo "expected:"; echo "$expected"
  exit 1
fi

shared=$(pkg-config --cflags --libs "etudes-$lib")
static=$(pkg-config --static --cflags --libs "etudes-$lib")
echo "pkg-config etudes-$lib: $shared; --static: $static"
pc_prefix=$(pkg-config --variable=prefix "etudes-$lib")
[ "$pc_prefix" = "$(cd "$prefix" && pwd)" ] || { echo "etudes-$lib.pc names the prefix $pc_prefix, not $prefix"; exit 1; }
case "$shared $static" in
  *..* | *//*) echo "etudes-$lib.pc gives paths that are not plain"; exit 1 ;;
esac
sed 's|^#include "\([a-z_]*\.h\)"|#include <etudes/\1>|' "$drivers/$lib.c" >"$work/etudes_form.c"
grep -q "^#include <etudes/$lib.h>" "$work/etudes_form.c"
warn="-Wall -Wextra -Werror"
gcc -std=c11 $warn -fvisibility=hidden "$drivers/$lib.c" $shared -Wl,-rpath,"$libdir" -o "$work/c_shared"
g++ -std=c++20 $warn -fvisibility=hidden "$drivers/$lib.cpp" $shared -Wl,-rpath,"$libdir" -o "$work/cpp_shared"
gcc -std=c11 $warn -static "$drivers/$lib.c" $static -o "$work/c_static"
g++ -std=c++20 $warn -static "$drivers/$lib.cpp" $static -o "$work/cpp_static"
gcc -std=c11 $warn -fvisibility=hidden "$work/etudes_form.c" $shared -Wl,-rpath,"$libdir" -o "$work/c_etudes_form"
for kind in shared static etudes_form; do
  for lang in c cpp; do
    [ -x "$work/${lang}_$kind" ] || continue
    "$work/${lang}_$kind"
  done
done
# The shared builds really load the installed library; the static ones load nothing.
ldd "$work/c_shared" | grep -q "$libdir/lib$lib.so.0"
! ldd "$work/c_static" >/dev/null 2>&1 || ! ldd "$work/c_static" | grep -q "lib$lib"

# CMake: one project per language, each linking both kinds.
for lang in C CXX; do
  ext=c std="set(CMAKE_C_STANDARD 11)"
  [ $lang = CXX ] && ext=cpp std="set(CMAKE_CXX_STANDARD 20)"
  dir="$work/cmake_$lang"
  mkdir -p "$dir"
  cat >"$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES $lang)
$std
find_package(etudes CONFIG REQUIRED COMPONENTS $lib)
add_executable(shared "$drivers/$lib.$ext")
target_link_libraries(shared PRIVATE etudes::$lib)
add_executable(static "$drivers/$lib.$ext")
target_link_libraries(static PRIVATE etudes::${lib}_static)
if(CMAKE_C_COMPILER_LOADED)
  add_executable(etudes_form "$work/etudes_form.c")
  target_link_libraries(etudes_form PRIVATE etudes::$lib)
endif()
CMAKE
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
  cmake --build "$dir/build" >/dev/null
  "$dir/build/shared"
  "$dir/build/static"
  [ $lang = CXX ] || "$dir/build/etudes_form"
  ldd "$dir/build/shared" | grep -q "$libdir/lib$lib.so.0"
  ! ldd "$dir/build/static" | grep -q "lib$lib"
done
echo "etudes-$lib: C and C++ drivers, shared and static, through pkg-config and CMake, with \"$lib.h\" and <etudes/$lib.h>"
