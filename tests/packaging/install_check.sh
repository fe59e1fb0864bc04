#!/usr/bin/env bash
# 'cmake --install' of the build tree, as a package would make it (DESTDIR, prefix /usr): the
# programs, manual pages, completion, desktop entry, icon and AppStream metainfo land where a
# Linux desktop looks for them and pass their validators; the installed tarvolin answers --help
# and --version without a display.
# Usage: install_check.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in groff appstreamcli desktop-file-validate zsh; do
    command -v "$tool" >/dev/null ||
        { echo "install_check: no $tool (scripts/setup installs it)"; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >"$root.log" 2>&1 ||
    { cat "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
usr=$root/usr

faults=0
fault() {
    echo "FAULT: $*"
    faults=$((faults + 1))
}
present() {
    local path
    for path in "$@"; do
        [ -s "$usr/$path" ] || fault "nothing installed at /usr/$path"
    done
}

present bin/tarvolin bin/tarvolin-cli share/man/man1/tarvolin.1 share/man/man1/tarvolin-cli.1 \
    share/bash-completion/completions/tarvolin-cli share/zsh/vendor-completions/_tarvolin-cli \
    share/applications/tarvolin.desktop share/icons/hicolor/scalable/apps/tarvolin.svg
cli=$usr/bin/tarvolin-cli

# The programs: tarvolin answers before it looks for a display, so none is needed.
for option in --help --version; do
    if ! said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tarvolin" \
                    "$option" 2>&1); then
        fault "tarvolin $option without a display failed: $said"
    fi
    case $option in
        --help) grep -q "tarvolin-cli" <<<"$said" || fault "tarvolin --help does not name tarvolin-cli" ;;
        --version) [ "$said" = "tarvolin $version" ] || fault "tarvolin --version says '$said'" ;;
    esac
done
[ "$("$cli" --version)" = "tarvolin-cli $version" ] || fault "tarvolin-cli --version is not $version"

# The manual pages render without a warning, and tarvolin-cli(1) holds every command and every
# option each command's help prints. Lines are made long enough not to be broken.
render() {
    LC_ALL=C groff -man -Tascii -ww -rLL=2000n "$usr/share/man/man1/$1" 2>"$root/$1.warnings" |
        col -b
}
page=$(render tarvolin-cli.1)
render tarvolin.1 | grep -q "tarvolin-cli(1)" || fault "tarvolin(1) does not point to tarvolin-cli(1)"
for name in tarvolin-cli.1 tarvolin.1; do
    [ ! -s "$root/$name.warnings" ] || fault "groff warns about $name: $(cat "$root/$name.warnings")"
done
for section in SYNOPSIS COMMANDS "TIME FORMS" "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^$section\$" <<<"$page" || fault "tarvolin-cli(1) has no $section section"
done
grep -q "tarvolin-cli $version" <<<"$page" || fault "tarvolin-cli(1) does not give version $version"
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}')
for command in $commands; do
    grep -q "^   tarvolin-cli $command\$" <<<"$page" ||
        fault "tarvolin-cli(1) has no section for $command"
    for option in $("$cli" "$command" --help | grep -oP '(?<![\w-])--?[a-z][a-z0-9-]*' | sort -u); do
        grep -q -- "$option\b" <<<"$page" || fault "tarvolin-cli(1) does not give $command $option"
    done
done
if command -v man >/dev/null; then
    MANWIDTH=80 man -l "$usr/share/man/man1/tarvolin-cli.1" >/dev/null 2>&1 ||
        fault "man -l cannot show tarvolin-cli(1)"
fi

# The completion as installed: bash takes it as the completion of tarvolin-cli, zsh as a
# completion function for it.
bash --norc --noprofile -c 'source "$1" && complete -p tarvolin-cli' check \
    "$usr/share/bash-completion/completions/tarvolin-cli" >/dev/null ||
    fault "the bash completion does not complete tarvolin-cli"
zsh -n "$usr/share/zsh/vendor-completions/_tarvolin-cli" || fault "the zsh completion does not parse"
[ "$(head -n 1 "$usr/share/zsh/vendor-completions/_tarvolin-cli")" = "#compdef tarvolin-cli" ] ||
    fault "the zsh completion does not start with '#compdef tarvolin-cli'"

# The desktop entry, and the metainfo that software centres read, with what it names.
desktop-file-validate "$usr/share/applications/tarvolin.desktop" ||
    fault "desktop-file-validate refuses tarvolin.desktop"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$usr/share/applications/tarvolin.desktop")
[ -x "$usr/bin/$exec_program" ] || fault "the desktop entry starts '$exec_program', not in bin"
icon=$(sed -n 's/^Icon=//p' "$usr/share/applications/tarvolin.desktop")
[ -s "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fault "no icon named $icon"

metainfo=("$usr"/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
    fault "not one metainfo file in share/metainfo: ${metainfo[*]}"
else
    xml=${metainfo[0]}
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$xml")
    [ "$(basename "$xml")" = "$id.metainfo.xml" ] || fault "$(basename "$xml") is not named by its id $id"
    appstreamcli validate --no-net "$xml" || fault "appstreamcli validate refuses $(basename "$xml")"
    appstreamcli validate-tree --no-net "$root" || fault "appstreamcli validate-tree refuses the install"
    newest=$(grep -o '<release version="[^"]*"' "$xml" | head -n 1 | cut -d'"' -f2)
    [ "$newest" = "$version" ] || fault "the metainfo's newest release is $newest, not $version"
    for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$xml"); do
        [ -x "$usr/bin/$binary" ] || fault "the metainfo provides $binary, which is not installed"
    done
fi

[ "$faults" -eq 0 ] || exit 1
echo "install_check: the install of version $version is complete and valid"
