#!/usr/bin/env bash
# The Windows pass: builds the tree for Windows (toolkit built once and cached) and runs its CTest tests under
# wine, in a wine prefix of its own in a temporary folder, with an X server for wine's windows. The prefix's
# HKCU\Environment carries the QT_* variables, which wine does not pass on from its own environment.
# Usage: scripts/windows/test.sh [i686|x86_64]   (default i686, as the programs ship; BUILD_DIR and CORVANE_JOBS
# as for scripts/test.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-i686}
"$here/scripts/deps.sh" windows
jobs=${CORVANE_JOBS:-$(nproc)}
build_dir=$("$here/scripts/windows/build.sh" "$arch" | tail -1)

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-windows-pass.XXXXXX")
export WINEPREFIX=$work/prefix
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
# The offscreen platform of a Windows Qt reads its fonts from one folder; the Linux tests' fonts go there, so
# that text measures the same on both.
mkdir -p "$work/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$work/fonts/"
"$here/scripts/windows/wine-prefix.sh" "$WINEPREFIX" QT_QPA_PLATFORM=offscreen QT_FORCE_STDERR_LOGGING=1 \
    "QT_QPA_FONTDIR=Z:${work//\//\\}\\fonts"
export HOME=$WINEPREFIX.home
# One wine server for all the tests, not one started and stopped for each.
wineserver -w
wineserver -p
# wine's own services start with the first program of a session and would hold CTest's output open.
bash "$here/tests/e2e/lib/x11-session.sh" bash -c '
    "$1" "" cmd /c exit >/dev/null 2>&1
    ctest --test-dir "$2" --output-on-failure -j "$3"' _ \
    "$here/scripts/windows/wine-run.sh" "$build_dir" "$jobs"
