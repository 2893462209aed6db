#!/bin/sh
# long_int_to_string (no-op hook) against std::to_chars + malloc + copy, on
# random 64-bit values in base 10 and base 2, through the Google Benchmark
# program convert_bench. Repetitions of the two are interleaved at random
# and each ROW gives the medians of their CPU times, as seconds per million
# conversions (CPU time, because the machine may be shared).
#   sh bench/convert.sh BUILD_DIR WORK_DIR
set -eu
build=$1
work=$2
csv="$work/convert.csv"
"$build/bench/convert_bench" --benchmark_repetitions=15 --benchmark_min_time=0.05 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$csv" 2>"$work/convert.err" || { cat "$work/convert.err" >&2; exit 1; }

# median NAME: the median real time of benchmark NAME, in seconds per 1e6 runs.
median() {
  awk -F, -v name="\"$1_median\"" '
    $1 == name {
      t = $4; unit = $5; gsub(/"/, "", unit)
      scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1
      printf "%.6f\n", t * scale * 1e6
    }' "$csv"
}

for base in 10 2; do
  printf 'ROW\t%s\t%s\t%s\t%s\t%s\n' \
    "long_int_to_string base $base, no-op hook (per 1e6 calls)" \
    "std::to_chars + malloc + copy" \
    "$(median long_int_to_string_bench/$base)" "$(median to_chars_malloc_copy/$base)" 3
done
