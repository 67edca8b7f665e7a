#!/usr/bin/env bash
# Runs a command inside a fresh Xvfb with openbox as window manager, so that close requests and Alt+F4 behave as
# on a desktop. The screen is CORVANE_SCREEN pixels (default 1920x1080).
# Usage: x11-session.sh <command> [args...]; exits with the command's status.
set -u
exec xvfb-run -a -s "-screen 0 ${CORVANE_SCREEN:-1920x1080}x24 -nolisten tcp" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
    "$@"
    rc=$?
    kill "$wm" 2>/dev/null
    exit $rc
' _ "$@"
