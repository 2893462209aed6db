#!/bin/sh
# Installs the three Debian packages of `make deb` with dpkg, uses them as
# their users would, removes and purges them, and checks that nothing of
# them is left:
#   libetudes0     its ldconfig trigger puts the libraries in the loader's
#                  cache, and takes them out again on removal
#   etudes         the programs run, linked to the system's shared
#                  libraries; man and whatis find the pages in section
#                  3etudes; bash-completion loads the completion
#   libetudes-dev  C drivers build against the system copy with
#                  #include <etudes/NAME.h> and no flag at all, with the
#                  plain "NAME.h" through pkg-config, and through CMake's
#                  find_package
#   *-dbgsym       the debugging symbols of each program and library are
#                  where gdb looks for them, by build ID
# Needs root (or sudo): it changes the system. Refuses to start when one of
# the packages is installed already.
#   deb.sh DIR    (DIR holds libetudes0_*.deb, libetudes-dev_*.deb, etudes_*.deb,
#                  libetudes0-dbgsym_*.deb and etudes-dbgsym_*.deb)
set -eu
dir=$(cd "$1" && pwd)
drivers=$(cd "$(dirname "$0")/../link/drivers" && pwd)
packages="etudes libetudes-dev libetudes0 etudes-dbgsym libetudes0-dbgsym"
runtime=$(ls "$dir"/libetudes0_*.deb)
dev=$(ls "$dir"/libetudes-dev_*.deb)
tools=$(ls "$dir"/etudes_*.deb)
dbgsym="$(ls "$dir"/libetudes0-dbgsym_*.deb) $(ls "$dir"/etudes-dbgsym_*.deb)"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
fail() {
  echo "deb.sh: $*"
  exit 1
}
for package in $packages; do
  if dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$'; then
    fail "$package is installed already: remove it first ($sudo dpkg -P $packages)"
  fi
done
work=$(mktemp -d)
installed=0
# A failed check must not leave the packages on the system.
trap 'rm -rf "$work"; [ $installed -eq 0 ] || $sudo dpkg -P $packages >/dev/null 2>&1' EXIT

# What the control files promise.
version=$(dpkg-deb -f "$tools" Version)
upstream=${version%-*}
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$runtime" Package)/$(field "$dev" Package)/$(field "$tools" Package)" = "libetudes0/libetudes-dev/etudes" ] ||
  fail "the packages are not libetudes0, libetudes-dev and etudes"
[ "$(field "$runtime" Multi-Arch)/$(field "$dev" Multi-Arch)/$(field "$tools" Multi-Arch)" = "same/same/foreign" ] ||
  fail "Multi-Arch fields: $(field "$runtime" Multi-Arch), $(field "$dev" Multi-Arch), $(field "$tools" Multi-Arch)"
[ "$(field "$dev" Depends)" = "libetudes0 (= $version)" ] || fail "libetudes-dev depends on: $(field "$dev" Depends)"
# The programs depend on the version of libetudes0 that its symbols file
# gives for the newest function they call: this one's or an older one.
needed=$(field "$tools" Depends | sed -n 's/.*libetudes0 (>= \([^)]*\)).*/\1/p')
[ -n "$needed" ] && dpkg --compare-versions "$needed" le "$upstream" || fail "etudes depends on: $(field "$tools" Depends)"
dpkg-deb -I "$runtime" symbols | grep -q '^\* Build-Depends-Package: libetudes-dev$' || fail "libetudes0 has no symbols file"
dpkg-deb -I "$runtime" triggers | grep -qx "activate-noawait ldconfig" || fail "libetudes0 has no ldconfig trigger"

# shellcheck disable=SC2086
files=$(for deb in "$runtime" "$dev" "$tools" $dbgsym; do dpkg-deb -c "$deb"; done | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./#/#')
# shellcheck disable=SC2086
$sudo dpkg -i "$runtime" "$dev" "$tools" $dbgsym >/dev/null
installed=1

# libetudes0: the trigger ran ldconfig.
ldconfig -p | grep -q 'libmaze_grid\.so\.0 ' || fail "libmaze_grid.so.0 is not in the loader's cache after dpkg -i"

# etudes: the programs, linked to the system's shared libraries.
to_base --version | grep -qx "to_base (etudes) $upstream" || fail "to_base --version: $(to_base --version)"
[ "$(to_base -- -255 16)" = "-FF" ] || fail "to_base -- -255 16 gives $(to_base -- -255 16)"
[ "$(maze_generate --seed 7 21 41 | maze_solve --length)" -gt 0 ] || fail "maze_generate | maze_solve --length"
# (integrate is left out: its table of functions holds both modules' own
# unknown_function_6, compiled into the program under names of their own,
# since the two shared libraries export the same names and one process can
# load only one of them.)
for program in maze_expand maze_query plot_function list_demo to_base shuffle_demo repeat_shuffle_demo shuffle_stats; do
  ldd "/usr/bin/$program" | grep -Eq "lib[a-z_]+\.so\.0 => (/usr)?/lib/$multiarch/" ||
    fail "$program does not load a module's shared library from the system"
done

# The debugging symbols, where gdb looks for them by build ID.
for binary in /usr/bin/maze_generate "$(readlink -f /usr/lib/"$multiarch"/libmaze_grid.so.0)"; do
  id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: *//p')
  debug=/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
  readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "no debugging symbols of $binary at $debug"
  if readelf -S "$binary" | grep -q '\.debug_info'; then fail "$binary is not stripped"; fi
done

# The pages: man 3etudes finds a function's page, whatis says whose it is,
# and every page is compressed. (At a width of its own, man keeps no
# formatted copy in its cache.)
man -w 3etudes help | grep -q "^/usr/share/man/man3/.*\.3etudes\.gz$" || fail "man -w 3etudes help: $(man -w 3etudes help 2>&1)"
MANWIDTH=100 man -P cat 3etudes help 2>/dev/null | grep -q "DECK_SHUFFLE(3etudes)" || fail "man 3etudes help does not show deck_shuffle(3etudes)"
whatis help 2>/dev/null | grep -q "^help (3etudes)" || fail "whatis help: $(whatis help 2>&1)"
man -w 1 maze_generate >/dev/null && man -w 7 etudes >/dev/null || fail "man finds no maze_generate(1) or etudes(7)"
for f in $files; do
  case $f in
    /usr/share/man/*) case $f in *.gz) ;; *) fail "$f is not compressed" ;; esac ;;
  esac
done

# bash-completion finds the completion by the program's name and completes.
got=$(bash -c '
  . /usr/share/bash-completion/bash_completion
  __load_completion maze_generate || exit 1
  COMP_WORDS=(maze_generate --algorithm ""); COMP_CWORD=2
  COMP_LINE="maze_generate --algorithm "; COMP_POINT=${#COMP_LINE}
  function=$(complete -p maze_generate | sed "s/.*-F \([^ ]*\).*/\1/")
  "$function" maze_generate "" --algorithm
  echo "${COMPREPLY[*]}"')
[ "$got" = "backtracker sidewinder" ] || fail "bash completes maze_generate --algorithm with '$got'"

# libetudes-dev: pkg-config's paths are the system's, which it drops.
pc=$(echo $(pkg-config --cflags --libs etudes-maze_grid))
[ "$pc" = "-I/usr/include/etudes -lmaze_grid" ] || fail "pkg-config --cflags --libs etudes-maze_grid: $pc"
# The documented include form needs no flag; the plain one needs pkg-config.
for lib in int_to_text maze_grid; do
  sed 's|^#include "\([a-z_]*\.h\)"|#include <etudes/\1>|' "$drivers/$lib.c" >"$work/$lib.c"
  cc -std=c11 -Wall -Werror "$work/$lib.c" -l"$lib" -o "$work/$lib" || fail "cc $lib.c -l$lib with <etudes/$lib.h>"
  "$work/$lib" >/dev/null || fail "the driver $lib.c with <etudes/$lib.h> failed"
  # shellcheck disable=SC2046
  cc -std=c11 -Wall -Werror "$drivers/$lib.c" $(pkg-config --cflags --libs "etudes-$lib") -o "$work/$lib-plain" ||
    fail "cc $lib.c through pkg-config with \"$lib.h\""
  "$work/$lib-plain" >/dev/null || fail "the driver $lib.c with \"$lib.h\" failed"
  ldd "$work/$lib" | grep -Eq "lib$lib\.so\.0 => (/usr)?/lib/$multiarch/" || fail "the driver does not load lib$lib.so.0"
done
# CMake finds the package where the system keeps it.
mkdir "$work/cmake"
cp "$work/maze_grid.c" "$work/cmake/drv.c"
cat >"$work/cmake/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(drv LANGUAGES C)
find_package(etudes 0.3 CONFIG REQUIRED COMPONENTS maze_grid)
add_executable(shared drv.c)
target_link_libraries(shared PRIVATE etudes::maze_grid)
add_executable(static drv.c)
target_link_libraries(static PRIVATE etudes::maze_grid_static)
CMAKE
cmake -S "$work/cmake" -B "$work/cmake/build" >/dev/null && cmake --build "$work/cmake/build" >/dev/null ||
  fail "find_package(etudes) against the system install"
"$work/cmake/build/shared" >/dev/null && "$work/cmake/build/static" >/dev/null || fail "the CMake-built drivers failed"

# Removal, then purge: nothing of the packages stays. (whatis keeps its
# entries until man-db's daily run purges its index, as for any package.)
$sudo dpkg -r $packages >/dev/null
left=""
for f in $files; do
  if [ -e "$f" ] || [ -L "$f" ]; then left="$left $f"; fi
done
for d in /usr/include/etudes /usr/lib/"$multiarch"/cmake/etudes /usr/share/doc/etudes /usr/share/doc/libetudes0 \
  /usr/share/doc/libetudes-dev; do
  if [ -e "$d" ]; then left="$left $d"; fi
done
[ -z "$left" ] || fail "left behind by dpkg -r:$left"
if ldconfig -p | grep -q 'libmaze_grid\.so\.0 '; then fail "libmaze_grid.so.0 is still in the loader's cache after dpkg -r"; fi
# Packages without configuration files are gone after dpkg -r already, and
# dpkg -P says so.
$sudo dpkg -P $packages >/dev/null 2>&1
installed=0
for package in $packages; do
  if dpkg-query -W "$package" >/dev/null 2>&1; then fail "dpkg still knows $package after dpkg -P"; fi
done
if ls /var/lib/dpkg/info/libetudes0[.:]* /var/lib/dpkg/info/libetudes-dev[.:]* /var/lib/dpkg/info/etudes[.:]* >/dev/null 2>&1; then
  fail "dpkg's records of the packages are left in /var/lib/dpkg/info"
fi
echo "libetudes0, libetudes-dev, etudes and the -dbgsym packages $version: installed, used, removed and purged without a trace"
