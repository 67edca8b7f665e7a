#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host with the sample plug-in.
# With a display the host opens there. Without one it runs under Xvfb (CORVANE_SCREEN pixels, default 1920x1080),
# saves a screenshot of the main window, prints its path and ends the host.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" run
build_dir=${BUILD_DIR:-$here/build}
BUILD_DIR=$build_dir "$here/scripts/build.sh"
host="$build_dir/bin/Corvane"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$host"
fi

shot=${SCREENSHOT:-$build_dir/corvane-screenshot.png}
rm -f "$shot"
# The host keeps its one-instance lock in the user's runtime folder; a headless session may have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
echo "run: no display found; running the host under Xvfb"
xvfb-run -a -s "-screen 0 ${CORVANE_SCREEN:-1920x1080}x24" bash -c '
    set -u
    openbox >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
    "$1" &
    host=$!
    win=""
    for _ in $(seq 1 300); do
        win=$(xdotool search --onlyvisible --pid "$host" 2>/dev/null | head -n 1)
        [ -n "$win" ] && break
        kill -0 "$host" 2>/dev/null || break
        sleep 0.1
    done
    rc=1
    if [ -n "$win" ]; then
        # Give the window a moment to paint its content before it is captured.
        sleep 1
        import -window "$win" "$2" && rc=0
    else
        echo "run: the host showed no window" >&2
    fi
    kill "$host" 2>/dev/null; wait "$host" 2>/dev/null
    kill "$wm" 2>/dev/null
    exit $rc
' _ "$host" "$shot"
echo "run: screenshot of the main window saved to $shot"
