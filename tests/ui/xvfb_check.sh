#!/usr/bin/env bash
# The program itself on a real X server: a 1366x768 screen at scale 1.25 under Xvfb, started with
# a position stored on a much larger screen. It must come up inside the screen, carry its icon
# (_NET_WM_ICON) and a window class that names its desktop entry (tarvolin.desktop). Skipped
# (77) where xvfb-run, xwininfo or xprop is missing.
# Usage: xvfb_check.sh TARVOLIN
set -euo pipefail
for tool in xvfb-run xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "xvfb_check: no $tool; skipped"; exit 77; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/Tarvolin"
printf '[Settings]\nMainLeft=40000\nMainTop=30000\n' >"$home/config/Tarvolin/Tarvolin.conf"
unset WAYLAND_DISPLAY
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25

# The window is looked at until it passes, for up to 20 s: on a loaded machine it may take a
# while to be laid out, placed and given its icon.
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    title="Tarvolin - Version 1.0"
    "$1" & pid=$!
    check() {
        info=$(xwininfo -name "$title" 2>/dev/null) || { report="no window"; return 1; }
        icon=$(xprop -name "$title" _NET_WM_ICON 2>/dev/null | head -c 200)
        class=$(xprop -name "$title" WM_CLASS 2>/dev/null)
        value() { sed -n "s/^ *$1: *//p" <<<"$info"; }
        x=$(value "Absolute upper-left X") y=$(value "Absolute upper-left Y")
        w=$(value Width) h=$(value Height)
        report="window at $x,$y size ${w}x$h on 1366x768 at scale 1.25; $class"
        faults=""
        if (( x < 0 || y < 0 || x + w > 1366 || y + h > 768 )); then
            faults+=" the window is not inside the screen;"
        fi
        grep -q "_NET_WM_ICON(CARDINAL)" <<<"$icon" || faults+=" no _NET_WM_ICON;"
        grep -qi "\"tarvolin\"" <<<"$class" || faults+=" WM_CLASS does not name tarvolin;"
        [ -z "$faults" ]
    }
    status=1
    for _ in $(seq 200); do
        if check; then status=0; break; fi
        sleep 0.1
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$report"
    [ "$status" -eq 0 ] || echo "FAULT:$faults"
    exit $status
' check "$1"
