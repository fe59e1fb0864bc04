#!/usr/bin/env zsh
# Prints, one per line, the matches zsh's completion system offers for a command line typed in
# an interactive zsh whose completion functions come from DIR first. Runs in the current
# directory.
# Usage: zsh -f zsh_complete.zsh DIR 'tarvolin-cli split --cue '
emulate zsh
zmodload zsh/zpty || exit 1
dir=$1 typed=$2
hits=$(mktemp) || exit 1

zpty shell zsh -f -i || exit 1
send() { zpty -w shell "$1" }
send "PROMPT= RPROMPT="
send "fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
# Every match a completion function adds is written to the file as well as offered, and the
# tab key writes ":done:" after the completion.
send "hits=${(q)hits}"
send 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a found
    builtin compadd -A found "$@"
    (( $#found )) && print -rl -- $found >>$hits
    builtin compadd "$@"
}'
send 'complete-and-mark() { zle complete-word; print -r -- :done: >>$hits }'
send "zle -N complete-and-mark; bindkey '^I' complete-and-mark"
zpty -w -n shell "${typed}"$'\t'

local -i tries
until grep -qx :done: $hits; do
    if (( ++tries > 400 )); then
        print -u2 "zsh_complete: no completion after 20 s"
        break
    fi
    sleep 0.05
done
zpty -d shell
grep -vx :done: $hits | sort -u
rm -f $hits
(( tries <= 400 ))
