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

xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    title="Tarvolin - Version 1.0"
    "$1" & pid=$!
    for _ in $(seq 100); do
        xwininfo -name "$title" >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1  # until the window is laid out and placed
    info=$(xwininfo -name "$title")
    icon=$(xprop -name "$title" _NET_WM_ICON | head -c 200)
    class=$(xprop -name "$title" WM_CLASS)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    value() { sed -n "s/^ *$1: *//p" <<<"$info"; }
    x=$(value "Absolute upper-left X") y=$(value "Absolute upper-left Y")
    w=$(value Width) h=$(value Height)
    echo "window at $x,$y size ${w}x$h on 1366x768 at scale 1.25"
    echo "$class"
    faults=0
    if (( x < 0 || y < 0 || x + w > 1366 || y + h > 768 )); then
        echo "FAULT: the window is not inside the screen"; faults=1
    fi
    grep -q "_NET_WM_ICON(CARDINAL)" <<<"$icon" || { echo "FAULT: no _NET_WM_ICON"; faults=1; }
    grep -qi "\"tarvolin\"" <<<"$class" || { echo "FAULT: WM_CLASS does not name tarvolin"; faults=1; }
    exit $faults
' check "$1"
