# Shared by the benchmark scripts (bench/*.sh); source it, do not run it.
#
# compare NAME ANCHOR GOAL ETUDES_CMD ANCHOR_CMD [LIMIT LIMIT_CMD]
#   Runs the shell commands alternately, ROUNDS times each (default 7)
#   after one warm-up run of each, and prints one result row:
#     ROW<TAB>NAME<TAB>ANCHOR<TAB>etudes median s<TAB>anchor median s<TAB>GOAL<TAB>LIMIT<TAB>limit median s
#   GOAL is the largest acceptable ratio etudes / anchor: "4" for "at most 4x
#   the anchor's time", "0.5" for "at least 2x faster than the anchor"; "-"
#   for a row that only shows how the cost scales and has no goal of its own.
#   LIMIT names what the machine needs at least for the same bytes (`cat`
#   into the same pipe, `cp` of a file of the same size) and LIMIT_CMD runs
#   it; LIMIT "anchor" says the anchor itself is that limit. Without them the
#   row has no limit ("-").
#   Alternating the commands keeps a drift in machine load from favouring any.
#   The aggregator (bench/run.sh) turns rows into the results table.

ROUNDS=${ROUNDS:-7}

now_ns() { date +%s%N; }

# time_cmd CMD: prints the wall time of one run of CMD in seconds.
time_cmd() {
  local start end
  start=$(now_ns)
  sh -c "$1" || { echo "benchmark command failed: $1" >&2; return 1; }
  end=$(now_ns)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", (e - s) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {
  local name=$1 anchor=$2 goal=$3 ours=$4 theirs=$5 limit=${6:--} limit_cmd=${7:-}
  local a b c i limit_median
  time_cmd "$ours" >/dev/null && time_cmd "$theirs" >/dev/null || return 1
  [ -z "$limit_cmd" ] || time_cmd "$limit_cmd" >/dev/null || return 1
  a=$(mktemp) b=$(mktemp) c=$(mktemp)
  for i in $(seq "$ROUNDS"); do
    time_cmd "$ours" >>"$a" || return 1
    time_cmd "$theirs" >>"$b" || return 1
    [ -z "$limit_cmd" ] || time_cmd "$limit_cmd" >>"$c" || return 1
  done
  case $limit in
    -) limit_median=- ;;
    anchor) limit=$anchor limit_median=$(median <"$b") ;;
    *) limit_median=$(median <"$c") ;;
  esac
  printf 'ROW\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$anchor" "$(median <"$a")" "$(median <"$b")" "$goal" \
    "$limit" "$limit_median"
  rm -f "$a" "$b" "$c"
}
