#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host with the sample plug-in.
# With a display the host opens there. Without one it runs under Xvfb (1920 x 1080), saves a screenshot of
# the main window, prints its path and ends the host.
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
echo "run: no display found; running the host under Xvfb"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -u
    openbox >/dev/null 2>&1 &
    sleep 1
    "$1" &
    host=$!
    win=""
    for _ in $(seq 1 100); do
        win=$(xdotool search --onlyvisible --pid "$host" 2>/dev/null | head -n 1) && [ -n "$win" ] && break
        sleep 0.1
    done
    sleep 1
    if [ -n "$win" ]; then import -window "$win" "$2"; else import -window root "$2"; fi
    kill "$host" 2>/dev/null; wait "$host" 2>/dev/null
    exit 0
' _ "$host" "$shot"
echo "run: screenshot of the main window saved to $shot"
