#!/usr/bin/env bash
# Builds the Qt-free process walk, the removal walk and the Windows resources of both programs with mingw-w64 and runs them under
# wine, in a wine prefix of its own inside a sandbox that is removed afterwards. Exits 77 (skipped) when mingw-w64 or wine is
# missing. Usage: run_under_wine.sh <source tree> <work folder> <folder of the host's configured Corvane.rc> <file version>
set -u
repo=${1:?source tree}
work=${2:?work folder}
host_rc=${3:?folder of the configured Corvane.rc}
file_version=${4:?file version}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
command -v "$cxx" >/dev/null || skip "$cxx is not installed (Debian package g++-mingw-w64-x86-64)"
command -v "$windres" >/dev/null || skip "$windres is not installed (Debian package binutils-mingw-w64-x86-64)"
command -v wine >/dev/null || skip "wine is not installed (Debian package wine)"

rm -rf "$work" && mkdir -p "$work" || fail "no work folder $work"
flags=(-std=c++17 -static -O1 -Wall -Wextra -Werror)
"$cxx" "${flags[@]}" -I"$here" -I"$repo/platform/win32/include" -I"$repo/uninstaller/engine" \
    "$here/walk_check.cpp" "$repo/uninstaller/engine/ProcessWalk.cpp" -o "$work/walk_check.exe" \
    || fail "the process walk does not build with mingw-w64"
"$cxx" "${flags[@]}" -I"$repo/platform/win32/include" -I"$repo/uninstaller/engine" "$here/tree_walk_check.cpp" \
    "$repo/uninstaller/engine/TreeWalker.cpp" "$repo/uninstaller/engine/WindowsTreeBackEnd.cpp" -lntdll \
    -o "$work/tree_walk_check.exe" || fail "the removal walk does not build with mingw-w64"
"$windres" -I"$host_rc" "$host_rc/Corvane.rc" -O coff -o "$work/Corvane.res.o" \
    || fail "the host's resources do not compile"
"$windres" -I"$repo/uninstaller/resources" "$repo/uninstaller/resources/uninstaller.rc" -O coff -o "$work/uninstaller_icon.res.o" \
    || fail "the uninstaller's icon resource does not compile"
"$windres" -I"$repo/uninstaller/ui" "$repo/uninstaller/ui/uninstaller_manifest.rc" -O coff -o "$work/uninstaller_manifest.res.o" \
    || fail "the uninstaller's manifest resource does not compile"
"$cxx" "${flags[@]}" "$here/resource_check.cpp" "$work/Corvane.res.o" -lversion -o "$work/host_resources.exe" \
    || fail "the host's resources do not link"
"$cxx" "${flags[@]}" "$here/resource_check.cpp" "$work/uninstaller_icon.res.o" "$work/uninstaller_manifest.res.o" \
    -lversion -o "$work/uninstaller_resources.exe" || fail "the uninstaller's resources do not link"
# The emulation's layout, to compare with the real one.
g++ -std=c++17 -Wall -Wextra -Werror -I"$here" -I"$repo/platform/win32/include" "$here/layout_probe.cpp" -o "$work/layout_probe" \
    || fail "the layout probe does not build"

# The prefix and its home in a sandbox: wine links the prefix's Desktop and Documents to $HOME.
source "$here/../lib/sandbox.sh"
make_sandbox corvane-wine-check
export WINEPREFIX="$SANDBOX/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
sandbox_on_exit 'wineserver -k >/dev/null 2>&1'

SECONDS=0
timeout 300 wine "$work/walk_check.exe" 2>"$work/wine.log" | tr -d '\r' >"$work/walk.log"
rc=${PIPESTATUS[0]}
echo "-- wine ran the walk in ${SECONDS}s (the first start creates the prefix)"
grep -v '^process:' "$work/walk.log"
grep '^process:' "$work/walk.log" | sed 's/^/   /'
[ "$rc" -eq 0 ] || fail "the walk under wine failed (exit $rc)"

real=$(tr -d '\r' < "$work/walk.log" | grep '^layout:')
emulated=$("$work/layout_probe")
[ "$real" = "$emulated" ] || fail "the emulation's layout differs from Windows': '$emulated' vs '$real'"
echo "ok: the emulation's structures and constants match Windows' ($emulated)"

# The removal walk: the runner lays the links, as wine makes none of its own.
mkdir -p "$work/walk/tree" "$work/walk/outside/sub" && echo canary >"$work/walk/outside/canary.txt" \
    && echo canary >"$work/walk/outside/sub/canary.txt" && ln -s "$work/walk/outside" "$work/walk/tree/folder-link" \
    || fail "could not lay out the removal tree"
# No link to a file: wine shows a Unix link to a file as that file (attributes 0x20, no reparse point), so no
# Windows program could tell it from the file itself. On Windows such a link is a reparse point like the one above.
timeout 300 wine "$work/tree_walk_check.exe" "$work/walk/tree" "$work/walk/outside" 2>>"$work/wine.log" | tr -d '\r'
rc=${PIPESTATUS[0]}
[ -f "$work/walk/outside/canary.txt" ] && [ -f "$work/walk/outside/sub/canary.txt" ] || fail "the removal walk under wine removed files outside its tree"
[ "$rc" -eq 0 ] || fail "the removal walk under wine failed (exit $rc)"

timeout 120 wine "$work/host_resources.exe" requireAdministrator version Corvane "$file_version" 2>&1 \
    || fail "the host's resources are not as Windows needs them"
timeout 120 wine "$work/uninstaller_resources.exe" asInvoker icon IDI_ICON1 2>&1 \
    || fail "the uninstaller's resources are not as Windows needs them"
echo "windows checks: passed"
