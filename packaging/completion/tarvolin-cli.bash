# bash completion for tarvolin-cli                                   -*- shell-script -*-
# Installed as share/bash-completion/completions/tarvolin-cli. The commands and their options
# are those of 'tarvolin-cli --help' and each 'tarvolin-cli COMMAND --help'; the tests check
# that every option a command's help prints is offered here.

# Adds to COMPREPLY the names starting with $2 that match the glob $1 (any name when $1 is
# empty), and the directories, to go on into.
_tarvolin_cli_files() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    if [[ -n $1 ]]; then
        COMPREPLY+=($(compgen -f -X "!$1" -- "$2") $(compgen -d -- "$2"))
    else
        COMPREPLY+=($(compgen -f -- "$2"))
    fi
}

# Sets COMPREPLY to the directories starting with $1.
_tarvolin_cli_dirs() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$1"))
}

# Options that take a value, given as the next word or after '='.
_tarvolin_cli_takes_value() {
    case $1 in
        --start|--end|--from|--to|--length|--at|--threshold|--min-silence|--min-track) ;;
        --pattern|--step|--source|--output|-o|--join-file|--cue|--jobs) ;;
        --title|--artist|--album|--year|--comment|--genre|--track) ;;
        *) return 1 ;;
    esac
}

_tarvolin_cli() {
    local commands='info trim split join preview batch dump-data levels'
    local tag='--title --artist --album --year --comment --genre --track --no-tag --id3v2
               --no-id3v2 -q --quiet'
    local mp3='*.[mM][pP]3'
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--cue=al" is three words to bash: "--cue", "=", "al".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && COMP_CWORD -gt 1 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()

    if (( COMP_CWORD == 1 )); then
        COMPREPLY=($(compgen -W "$commands help --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]} options
    case $command in
        help)
            (( COMP_CWORD == 2 )) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return ;;
        info) options='--json --exact' ;;
        trim) options="--start --end --from --to --window-lengths -o --output $tag" ;;
        split)
            options="--length --floppy --at --cue --silence --threshold --min-silence
                     --min-track --trim-silence --dry-run --pattern --window-lengths -o
                     --output $tag" ;;
        join) options="-o --output --allow-mixed $tag" ;;
        preview) options="--length --window-lengths -o --output $tag" ;;
        batch)
            options="--source --output --join-file --length --copy-tags --jobs --window-lengths
                     $tag" ;;
        dump-data) options='-o --output -q --quiet' ;;
        levels) options='--step --fast --json -q --quiet' ;;
        *) return ;;
    esac
    options+=' -h --help'

    case $prev in
        --source)
            _tarvolin_cli_dirs "$cur"
            return ;;
        --output)
            if [[ $command == batch ]]; then
                _tarvolin_cli_dirs "$cur"
            else
                _tarvolin_cli_files '' "$cur"
            fi
            return ;;
        -o|--join-file)
            _tarvolin_cli_files '' "$cur"
            return ;;
        --cue)
            _tarvolin_cli_files '*.[cC][uU][eE]' "$cur"
            return ;;
    esac
    # Any other option's value is a time, a number or a text: nothing to offer.
    _tarvolin_cli_takes_value "$prev" && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    if [[ $command == batch ]]; then
        # The first word after 'batch' that is neither an option nor a value is the tool.
        local i word before tool=
        for (( i = 2; i < COMP_CWORD; i++ )); do
            word=${COMP_WORDS[i]} before=${COMP_WORDS[i - 1]}
            [[ $word == -* || $word == = || $before == = ]] && continue
            _tarvolin_cli_takes_value "$before" || tool=$word
        done
        [[ -z $tool ]] && COMPREPLY=($(compgen -W 'split preview join' -- "$cur"))
        return
    fi
    _tarvolin_cli_files "$mp3" "$cur"
}
complete -F _tarvolin_cli tarvolin-cli
