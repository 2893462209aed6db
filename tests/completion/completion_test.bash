#!/bin/bash
# Sources the completion script in bash and completes command lines the way
# bash does: COMP_WORDS split at bash's word breaks ("=" included),
# COMP_CWORD, then the function that `complete -p` names for the command.
# Every program given must have its completion.
#   completion_test.bash etudes.bash PROGRAM_PATH...
set -u
script=$1
shift
status=0
for path in "$@"; do
  PATH=$(dirname "$path"):$PATH
done
export PATH
# shellcheck source=/dev/null
. "$script"

for path in "$@"; do
  name=$(basename "$path")
  complete -p "$name" >/dev/null 2>&1 || { echo "no completion for $name"; status=1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/files"
cd "$work/files" || exit 1
touch maze.txt plot.m

# complete LINE: the words of LINE (the last one, possibly empty, being
# completed), split as bash splits them; prints the sorted offers on one line.
complete_line() {
  local line=$1 compspec function
  read -r -a COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  compspec=$(complete -p "${COMP_WORDS[0]##*/}")
  function=${compspec#*-F }
  function=${function%% *}
  COMPREPLY=()
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# line | expected offers, sorted, space-separated
cases=(
  "maze_generate --al|--algorithm"
  "maze_generate --algorithm |backtracker sidewinder"
  "maze_generate --algorithm=s|sidewinder"
  "maze_generate --seed 7 --algorithm b|backtracker"
  "maze_generate --s|--seed"
  "maze_generate 41 81 m|maze.txt"
  "maze_generate --seed |"
  "maze_solve --|--help --length --version"
  "maze_solve |maze.txt plot.m"
  "maze_solve -- --|"
  "maze_render --scale 4 m|maze.txt"
  "maze_expand |columns rows"
  "maze_expand rows m|maze.txt"
  "maze_query maze.txt maze.txt |"
  "plot_function unknown_function_|unknown_function_1 unknown_function_2 unknown_function_3 unknown_function_4 unknown_function_5 unknown_function_6 unknown_function_6_interpolated unknown_function_6_steps unknown_function_7 unknown_function_8"
  "integrate unknown_function_6_|unknown_function_6_interpolated unknown_function_6_steps"
  "plot_function --png |maze.txt plot.m"
  "plot_function --png=p|plot.m"
  "plot_function --png a.png heaviside_step_function 0 1 10 p|plot.m"
  "plot_function --png a.png heaviside_step_function 0 |"
  "plot_function --l|--list"
  "integrate f|function_to_be_integrated"
  "integrate unknown_function_8 0 |"
  "integrate --tolerance |"
  "integrate --tolerance 1e-9 h|heaviside_step_function"
  "to_base --|--help --steps --version"
  "repeat_shuffle_demo --c|--count"
  "shuffle_stats --|--csv --enumerate --help --version"
  "shuffle_demo --|"
  "list_demo |"
  "../bin/maze_generate --algorithm |backtracker sidewinder"
)
cp "$(command -v maze_generate)" ../bin/maze_generate
for case in "${cases[@]}"; do
  line=${case%|*}
  expected=${case##*|}
  got=$(complete_line "$line")
  if [[ $got != "$expected" ]]; then
    echo "'$line': offered '$got', expected '$expected'"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "completion: $# programs, ${#cases[@]} command lines completed as expected"
exit $status
