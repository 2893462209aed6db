#!/bin/sh
# Checks the manual of an installed tree: every page renders with groff's man
# macros and every warning on, without a word from groff; `man` finds every
# page, a function's redirect page included; and every name in every SEE ALSO
# section names a page of the installed tree.
#   installed.sh PREFIX
set -eu
man_dir="$1/share/man"
status=0
pages=$(find "$man_dir" -name '*.[1-9]' | sort)
[ -n "$pages" ] || { echo "no pages under $man_dir"; exit 1; }
for page in $pages; do
  name=$(basename "$page")
  section=${name##*.}
  out=$(cd "$man_dir" && groff -man -ww -Tutf8 -z "man$section/$name" 2>&1) || true
  [ -z "$out" ] || { echo "$name: $out"; status=1; }
  # Every footer carries the manual title and the version.
  head_line=$(cd "$man_dir" && soelim "man$section/$name" | grep -m1 '^\.TH ')
  case $head_line in
    *'"etudes '[0-9]*'" "etudes Manual"') ;;
    *) echo "$name: footer is not the etudes Manual with a version: $head_line"; status=1 ;;
  esac
  # man itself finds the page by its name, where man is installed.
  if command -v man >/dev/null 2>&1 && ! man -M "$man_dir" -w "$section" "${name%.*}" >/dev/null 2>&1; then
    echo "man -M $man_dir $section ${name%.*} finds nothing"; status=1
  fi
  # SEE ALSO entries look like `.BR name (N)` or `.BR name (N),`.
  refs=$(awk '/^\.SH /{in_see = ($0 ~ /SEE ALSO/); next} in_see && /^\.BR /{print $2 $3}' "$page" | tr -d ',')
  for ref in $refs; do
    target_name=${ref%%(*}
    target_section=$(echo "$ref" | sed 's/.*(\([0-9]\)).*/\1/')
    if [ ! -f "$man_dir/man$target_section/$target_name.$target_section" ]; then
      echo "$name: SEE ALSO $ref is not in the installed manual"; status=1
    fi
  done
done
[ $status -eq 0 ] && echo "$(echo "$pages" | wc -l) installed pages render cleanly; every SEE ALSO resolves"
exit $status
