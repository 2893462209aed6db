#!/bin/sh
# find_package(etudes CONFIG COMPONENTS ...): named modules are found and
# link; a module that etudes does not have fails configuration with a
# message that names it.
#   components.sh PREFIX WORK_DIR
set -eu
prefix=$1 work=$2
rm -rf "$work" && mkdir -p "$work/good" "$work/bad"
cat >"$work/good/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(components LANGUAGES C)
find_package(etudes 0.2 CONFIG REQUIRED COMPONENTS plot_functions maze_grid)
foreach(t etudes::plot_functions etudes::plot_functions_static etudes::maze_grid etudes::maze_grid_static)
  if(NOT TARGET ${t})
    message(FATAL_ERROR "no target ${t}")
  endif()
endforeach()
CMAKE
cmake -S "$work/good" -B "$work/good/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null

cat >"$work/bad/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(components LANGUAGES C)
find_package(etudes CONFIG REQUIRED COMPONENTS maze_grid no_such_module)
CMAKE
if cmake -S "$work/bad" -B "$work/bad/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/bad.log" 2>&1; then
  echo "a missing component was accepted"; exit 1
fi
grep -q "etudes has no module 'no_such_module'" "$work/bad.log" || { cat "$work/bad.log"; exit 1; }
echo "components: found what exists, refused what does not"
