#!/bin/sh
# Runs every benchmark script (bench/<subsystem>.sh) against a release build
# with the benchmarks, collects their ROW lines (and SIZE lines, a size and
# its goal, listed below the table) and prints one table: the
# etudes median, the anchor median, their ratio, the goal and whether it is
# met, and where a row has one, how far etudes is from the machine's limit
# for the same bytes (etudes median over the limit's median). The same table
# goes to bench/results.md with the date and the CPU.
#   run.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
rows=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$rows"' EXIT

for script in "$here"/*.sh; do
  case $(basename "$script") in lib.sh|run.sh) continue ;; esac
  name=$(basename "$script" .sh)
  echo "== $name" >&2
  mkdir -p "$work/$name"
  sh "$script" "$build" "$work/$name" | tee /dev/stderr | grep '^\(ROW\|SIZE\)' >>"$rows" || {
    echo "benchmark $name failed" >&2; exit 1; }
  rm -rf "${work:?}/$name"
done

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
table=$(awk -F '\t' '
  BEGIN {
    print "| benchmark | anchor | etudes median (s) | anchor median (s) | ratio | goal | met | limit |"
    print "|---|---|---:|---:|---:|---:|---|---|"
  }
  $1 == "ROW" {
    ratio = $5 > 0 ? $4 / $5 : 0
    if ($6 == "-") {
      g = "scaling only"; met = "-"
    } else {
      goal = $6 + 0
      if (goal >= 1) g = sprintf("<= %gx", goal); else g = sprintf(">= %.2gx faster", 1 / goal)
      met = ratio <= goal ? "yes" : "NO"
    }
    if ($7 == "" || $7 == "-" || $8 <= 0) lim = "-"
    else lim = sprintf("%.2fx %s", $4 / $8, $7)
    gsub(/\|/, "\\|", $2); gsub(/\|/, "\\|", $3); gsub(/\|/, "\\|", lim)
    printf "| %s | %s | %.4f | %.4f | %.2f | %s | %s | %s |\n", $2, $3, $4, $5, ratio, g, met, lim
  }
  # SIZE<TAB>what<TAB>size<TAB>goal: a size with its goal, below the table.
  $1 == "SIZE" { sizes[++n] = sprintf("| %s | %s | <= %s |", $2, $3, $4) }
  END {
    if (n == 0) exit
    print ""
    print "| size | measured | goal |"
    print "|---|---:|---:|"
    for (i = 1; i <= n; ++i) print sizes[i]
  }' "$rows")

printf '%s\n' "$table"
{
  echo "# Benchmark results"
  echo
  echo "Run of \`make bench\` on $(date -u +%Y-%m-%d), $cpu, $(nproc) cores."
  echo "Ratio is the etudes median over the anchor median, each the median of runs alternated with the other."
  echo
  printf '%s\n' "$table"
} >"$here/results.md"
echo "written to bench/results.md" >&2
