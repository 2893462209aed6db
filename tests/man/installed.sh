#!/bin/sh
# Checks the manual of an installed tree: every page renders with groff's man
# macros and every warning on, without a word from groff; `man` finds every
# page, a function's redirect page included; every name in every SEE ALSO
# section names a page of the installed tree; the modules' pages are in
# section 3etudes, where whatis lists their functions, and a system page of
# the same name in plain section 3 keeps its place.
#   installed.sh PREFIX
set -eu
man_dir="$1/share/man"
status=0
pages=$(find "$man_dir" -name '*.[1-9]' -o -name '*.[1-9]etudes' | sort)
[ -n "$pages" ] || { echo "no pages under $man_dir"; exit 1; }
for page in $pages; do
  name=$(basename "$page")
  section=${name##*.}
  dir=man$(echo "$section" | cut -c1)
  case $section in
    3) echo "$name: a page of the modules in plain section 3, not 3etudes"; status=1 ;;
  esac
  out=$(cd "$man_dir" && groff -man -ww -Tutf8 -z "$dir/$name" 2>&1) || true
  [ -z "$out" ] || { echo "$name: $out"; status=1; }
  # Every footer carries the manual title and the version.
  head_line=$(cd "$man_dir" && soelim "$dir/$name" | grep -m1 '^\.TH ')
  case $head_line in
    *'"etudes '[0-9]*'" "etudes Manual"') ;;
    *) echo "$name: footer is not the etudes Manual with a version: $head_line"; status=1 ;;
  esac
  # The page says the section it is installed in.
  case $head_line in
    ".TH "*" $section "*) ;;
    *) echo "$name: installed in section $section, but its heading says: $head_line"; status=1 ;;
  esac
  # man itself finds the page by its name, where man is installed.
  if command -v man >/dev/null 2>&1 && ! man -M "$man_dir" -w "$section" "${name%.*}" >/dev/null 2>&1; then
    echo "man -M $man_dir $section ${name%.*} finds nothing"; status=1
  fi
  # SEE ALSO entries look like `.BR name (N)` or `.BR name (3etudes),`.
  refs=$(awk '/^\.SH /{in_see = ($0 ~ /SEE ALSO/); next} in_see && /^\.BR /{print $2 $3}' "$page" | tr -d ',')
  for ref in $refs; do
    target_name=${ref%%(*}
    target_section=$(echo "$ref" | sed 's/.*(\([0-9][a-z]*\)).*/\1/')
    if [ ! -f "$man_dir/man$(echo "$target_section" | cut -c1)/$target_name.$target_section" ]; then
      echo "$name: SEE ALSO $ref is not in the installed manual"; status=1
    fi
  done
done

# whatis names every function in section 3etudes, from an index that mandb
# builds of this tree alone; and beside a system page help(3), plain
# `man 3 help` still opens the system's page while `man 3etudes help` opens
# ours.
if command -v mandb >/dev/null 2>&1 && [ -f "$man_dir/man3/help.3etudes" ]; then
  work=$(mktemp -d)
  cp -R "$man_dir" "$work/ours"
  if ! mandb -q -u "$work/ours" 2>/dev/null && ! mandb -q "$work/ours" 2>/dev/null; then
    echo "mandb could not index $work/ours"; status=1
  fi
  for fn in help shuffle long_int_to_string maze_grid; do
    got=$(whatis -M "$work/ours" "$fn" 2>&1) || true
    case $got in
      "$fn (3etudes)"*) ;;
      *) echo "whatis $fn: '$got', not $fn (3etudes)"; status=1 ;;
    esac
  done
  mkdir -p "$work/system/man3"
  printf '.TH HELP 3 2020-01-01 "system" "System Manual"\n.SH NAME\nhelp \\- the system page\n' >"$work/system/man3/help.3"
  found=$(man -M "$work/system:$work/ours" -w 3 help 2>/dev/null) || true
  [ "$found" = "$work/system/man3/help.3" ] || { echo "man 3 help opens '$found', not the system's page"; status=1; }
  found=$(man -M "$work/system:$work/ours" -w 3etudes help 2>/dev/null) || true
  case $found in
    "$work/ours/man3/"*.3etudes) ;;
    *) echo "man 3etudes help opens '$found', not ours"; status=1 ;;
  esac
  rm -rf "$work"
fi
[ $status -eq 0 ] && echo "$(echo "$pages" | wc -l) installed pages render cleanly; every SEE ALSO resolves"
exit $status
