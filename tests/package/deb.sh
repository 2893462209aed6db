#!/bin/sh
# Installs the Debian package with dpkg, uses it as a user would (runs a
# program, reads a manual page, links a C driver against the system copy
# through pkg-config), removes it, and checks that nothing of it is left.
# Needs root (or sudo): it changes the system.
#   deb.sh PACKAGE.deb
set -eu
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
drivers=$(cd "$(dirname "$0")/../link/drivers" && pwd)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
work=$(mktemp -d)
installed=0
# A failed check must not leave the package on the system.
trap 'rm -rf "$work"; [ $installed -eq 0 ] || $sudo dpkg -P etudes >/dev/null 2>&1' EXIT

dpkg-deb -f "$deb" Package | grep -qx etudes
files=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' | grep -v '/$')
$sudo dpkg -i "$deb" >/dev/null
installed=1

to_base --version | grep -qx "to_base (etudes) $(dpkg-deb -f "$deb" Version)"
[ "$(to_base -- -255 16)" = "-FF" ]
if command -v man >/dev/null 2>&1; then man -w 3 long_int_to_string >/dev/null; fi
cc -std=c11 -Wall -Werror "$drivers/int_to_text.c" $(pkg-config --cflags --libs etudes-int_to_text) -o "$work/drv"
"$work/drv"
ldd "$work/drv" | grep -Eq "libint_to_text.so.0 => (/usr)?/lib/"

$sudo dpkg -r etudes >/dev/null
installed=0
left=""
for f in $files; do
  if [ -e "$f" ] || [ -L "$f" ]; then left="$left $f"; fi
done
[ -z "$left" ] || { echo "left behind by dpkg -r:$left"; exit 1; }
for d in /usr/include/etudes /usr/share/doc/etudes; do
  [ ! -e "$d" ] || { echo "left behind by dpkg -r: $d"; exit 1; }
done
$sudo dpkg -P etudes >/dev/null
echo "etudes package: installed, used, removed without a trace"
