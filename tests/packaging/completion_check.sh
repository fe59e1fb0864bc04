#!/usr/bin/env bash
# The bash and zsh completion of tarvolin-cli against the program itself: every command that
# 'tarvolin-cli --help' lists and every option each 'tarvolin-cli COMMAND --help' prints is
# offered, every option offered is one the command takes, and file names are offered as each
# command's arguments want them.
# Usage: completion_check.sh TARVOLIN_CLI COMPLETION_DIR
set -euo pipefail
cli=$1
bash_file=$2/tarvolin-cli.bash
zsh_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v zsh >/dev/null || { echo "completion_check: no zsh (scripts/setup installs it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch song.mp3 LOUD.MP3 notes.txt album.cue
mkdir music

faults=0
fault() {
    echo "FAULT: $*"
    faults=$((faults + 1))
}

# The matches for the words of a command line, the last being the one completed.
complete_bash() {
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _tarvolin_cli
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' complete "$bash_file" "$@" |
        sort -u
}
complete_zsh() {
    zsh -f "$here/zsh_complete.zsh" "$zsh_dir" "$*"
}

# Each option a help text prints: "-o", "--window-lengths"; not "non-MPEG" or "-48".
options_in() {
    grep -oP '(?<![\w-])--?[a-z][a-z0-9-]*' | sort -u
}

commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}')
[ -n "$commands" ] || fault "tarvolin-cli --help lists no commands"

for shell in bash zsh; do
    offered=$(complete_$shell tarvolin-cli '')
    for command in $commands; do
        grep -qx -- "$command" <<<"$offered" || fault "$shell: command $command is not offered"
    done
    for word in $offered; do
        case $word in help|--help|--version) continue ;; esac
        grep -qx -- "$word" <<<"$commands" || fault "$shell: offers $word, which is no command"
    done

    for command in $commands; do
        offered=$(complete_$shell tarvolin-cli "$command" -)
        for option in $("$cli" "$command" --help | options_in); do
            grep -qx -- "$option" <<<"$offered" ||
                fault "$shell: $command --help prints $option, which is not offered"
        done
        for option in $offered; do
            said=$("$cli" "$command" "$option" </dev/null 2>&1 || true)
            if grep -q "unknown option" <<<"$said"; then
                fault "$shell: offers $option, which $command does not take"
            fi
        done
    done
done

# What each place on the line offers: the expected names, space-separated, then the line.
expect() {
    local shell=$1 want=$2
    shift 2
    local got
    got=$(complete_$shell "$@" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$want" ] || fault "$shell: '$*' offers '$got', not '$want'"
}
for shell in bash zsh; do
    expect $shell "LOUD.MP3 music song.mp3" tarvolin-cli info song.mp3 ''
    expect $shell "LOUD.MP3 music song.mp3" tarvolin-cli split -q ''
    expect $shell "album.cue music" tarvolin-cli split song.mp3 --cue ''
    expect $shell "LOUD.MP3 album.cue music notes.txt song.mp3" tarvolin-cli trim song.mp3 -o ''
    expect $shell "music" tarvolin-cli batch split --source ''
    expect $shell "music" tarvolin-cli batch split --output ''
    expect $shell "join preview split" tarvolin-cli batch ''
    expect $shell "join preview split" tarvolin-cli batch --source music ''
    expect $shell "" tarvolin-cli trim song.mp3 --start ''
    expect $shell "info" tarvolin-cli help in
done
# bash splits "--cue=al" at the "=".
expect bash "album.cue" tarvolin-cli split song.mp3 --cue = al
expect zsh "album.cue" tarvolin-cli split song.mp3 --cue=al

[ "$faults" -eq 0 ] || exit 1
echo "completion_check: bash and zsh offer every command and option of tarvolin-cli"
