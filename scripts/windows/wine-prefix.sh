#!/usr/bin/env bash
# Creates a wine prefix once, safely against parallel callers. Its home is a folder beside the prefix, so the
# prefix's Desktop, Documents and the like never lead into the real home folder.
# Usage: wine-prefix.sh <prefix> [VAR=value...]   (each VAR=value lands in the prefix's HKCU\Environment: wine
# passes no QT_* variable of its own environment to a Windows program)
set -euo pipefail
prefix=${1:?prefix}
shift
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.corvane-ready" ]; then
    home=$prefix.home
    mkdir -p "$home"
    # The caller's DLL folders are not the prefix's business: a folder of mingw's on WINEPATH makes the 32-bit
    # half of wineboot fail to load kernel32.dll, and no program runs in that prefix afterwards.
    env -u WINEPATH HOME="$home" WINEPREFIX="$prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" DISPLAY= wineboot -i >/dev/null 2>&1
    HOME=$home WINEPREFIX=$prefix wineserver -w
    if ! env -u WINEPATH HOME="$home" WINEPREFIX="$prefix" WINEDEBUG=-all wine cmd /c exit >/dev/null 2>&1; then
        echo "wine-prefix: wine runs no program in the new prefix $prefix" >&2
        exit 1
    fi
    touch "$prefix/.corvane-ready"
fi
for kv in "$@"; do
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg add 'HKCU\Environment' /v "${kv%%=*}" /t REG_SZ /d "${kv#*=}" /f \
        >/dev/null 2>&1
done
