#!/usr/bin/env bash
# Runs a Windows program under wine for the build and the tests: the toolkit's DLLs on the search path, no
# debug chatter, and a wine prefix that is never the user's own (WINEPREFIX, or one under the build folder).
# Usage: wine-run.sh <DLL folders, colon-separated> <program.exe> [arguments...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <DLL folders> <program.exe> [arguments...]" >&2; exit 2; }
dll_dirs=$1
shift
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$PWD/wineprefix
    d=$PWD
    while [ "$d" != / ]; do
        if [ -f "$d/CMakeCache.txt" ]; then WINEPREFIX=$d/wineprefix; break; fi
        d=$(dirname "$d")
    done
fi
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
export HOME=$WINEPREFIX.home
# Drive Z: is the root of the Linux file system in every new prefix.
win_dirs=
IFS=: read -ra dirs <<<"$dll_dirs"
for d in "${dirs[@]+"${dirs[@]}"}"; do win_dirs+="${win_dirs:+;}Z:${d//\//\\}"; done
export WINEPATH="$win_dirs${WINEPATH:+;$WINEPATH}"
"$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX"
exec wine "$@"
