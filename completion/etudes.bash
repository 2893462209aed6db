# bash completion for the etudes programs                  -*- shell-script -*-
#
# Installed as share/bash-completion/completions/etudes, with a link to it
# under each program's name, where bash-completion finds it; it also works
# sourced on its own (`. etudes.bash`), since it needs none of
# bash-completion's helpers.
#
# What it offers is read from the program being completed, the one typed
# (./maze_generate included), so it always matches that program's version:
# the options from its --help, the function names of plot_function and
# integrate from their --list (each line's first word), and the algorithms of maze_generate from
# `--algorithm help`. shuffle_demo, interleave_demo and list_demo take no
# options (every word is theirs, --help included, and their --help would run
# them), so nothing is offered for them.

# The command line up to the cursor's word, with the "--name=value" that bash
# splits at "=" put back together: sets _etudes_line (an array) and
# _etudes_cur, the word being completed.
_etudes_words()
{
    _etudes_line=()
    local i word n joining=0
    for ((i = 0; i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        n=${#_etudes_line[@]}
        if ((joining)); then
            _etudes_line[n - 1]+=$word
            joining=0
        elif [[ $word == = && $n -gt 1 && ${_etudes_line[n - 1]} == --?* && ${_etudes_line[n - 1]} != *=* ]]; then
            _etudes_line[n - 1]+==
            joining=1
        else
            _etudes_line+=("$word")
        fi
    done
    _etudes_cur=${_etudes_line[${#_etudes_line[@]} - 1]}
}

# The long options of the program $1, from its --help: lines that begin with
# blanks and an option, which takes an argument when an upper-case word
# follows it ("--seed N"). Sets _etudes_options and _etudes_argument_options.
_etudes_read_options()
{
    _etudes_options=()
    _etudes_argument_options=()
    local line pattern='^[[:space:]]+(-[[:alnum:]],[[:space:]]+)?(--[[:alnum:]][-[:alnum:]]*)([ =]([A-Z][A-Z_]*)([[:space:]]|$))?'
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        _etudes_options+=("${BASH_REMATCH[2]}")
        [[ -n ${BASH_REMATCH[4]} ]] && _etudes_argument_options+=("${BASH_REMATCH[2]}")
    done < <(LC_ALL=C "$1" --help 2>/dev/null)
}

# What the argument of option $2 of program $1 is: file, algorithm or
# nothing to offer.
_etudes_option_kind()
{
    case $1:$2 in
        plot_function:--png | plot_function:--svg) echo file ;;
        maze_generate:--algorithm) echo algorithm ;;
        *) echo none ;;
    esac
}

# What operand number $2 (from 0) of program $1 is: file, function,
# direction or nothing to offer.
_etudes_operand_kind()
{
    case $1:$2 in
        maze_query:0 | maze_query:1) echo file ;;
        maze_expand:0) echo direction ;;
        maze_expand:1 | maze_expand:2) echo file ;;
        maze_generate:2) echo file ;;
        maze_solve:0 | maze_solve:1 | maze_render:0 | maze_render:1) echo file ;;
        plot_function:0 | integrate:0) echo function ;;
        plot_function:4) echo file ;;
        *) echo none ;;
    esac
}

# Sets COMPREPLY to the values of kind $2 that begin with $3, for the
# program typed as $1.
_etudes_values()
{
    local words=""
    case $2 in
        file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$3")
            return
            ;;
        function | algorithm)
            # The first word of each line: the name, before what it is.
            local name rest
            while read -r name rest; do
                words+=" $name"
            done < <(if [[ $2 == function ]]; then LC_ALL=C "$1" --list; else LC_ALL=C "$1" --algorithm help; fi 2>/dev/null)
            ;;
        direction) words="rows columns" ;;
    esac
    COMPREPLY=()
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$3")
}

_etudes_complete()
{
    local command=$1 program=${1##*/}
    [[ $command == "~/"* ]] && command=$HOME/${command#"~/"}
    COMPREPLY=()
    case $program in
        shuffle_demo | interleave_demo | list_demo) return 0 ;;
    esac

    _etudes_words
    _etudes_read_options "$command"
    local cur=$_etudes_cur

    # Count the operands before the cursor's word; "--" ends the options,
    # "-" is an operand (a standard stream).
    local i word operands=0 options_done=0 skip=0 last=$((${#_etudes_line[@]} - 1))
    for ((i = 1; i < last; i++)); do
        word=${_etudes_line[i]}
        if ((skip)); then
            skip=0
        elif ((!options_done)) && [[ $word == -- ]]; then
            options_done=1
        elif ((!options_done)) && [[ $word == --*=* ]]; then
            :
        elif ((!options_done)) && [[ $word == -?* ]]; then
            [[ " ${_etudes_argument_options[*]} " == *" $word "* ]] && skip=1
        else
            operands=$((operands + 1))
        fi
    done

    # The argument of an option: "--name=value" or "--name value".
    if ((!options_done)) && [[ $cur == --?*=* ]]; then
        _etudes_values "$command" "$(_etudes_option_kind "$program" "${cur%%=*}")" "${cur#*=}"
        return 0
    fi
    if ((skip)); then
        _etudes_values "$command" "$(_etudes_option_kind "$program" "${_etudes_line[last - 1]}")" "$cur"
        return 0
    fi

    if ((!options_done)) && [[ $cur == -?* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${_etudes_options[*]}" -- "$cur")
        return 0
    fi
    _etudes_values "$command" "$(_etudes_operand_kind "$program" "$operands")" "$cur"
    return 0
}

complete -F _etudes_complete shuffle_demo interleave_demo repeat_shuffle_demo shuffle_stats \
    maze_query maze_expand maze_generate maze_solve maze_render plot_function integrate \
    list_demo to_base
