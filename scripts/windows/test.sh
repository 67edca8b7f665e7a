#!/usr/bin/env bash
# The Windows pass: builds the tree for Windows (toolkit built once and cached) and runs its CTest tests under
# wine, in a wine prefix of its own in a temporary folder, with an X server for wine's windows. The prefix's
# HKCU\Environment carries the QT_* variables, which wine does not pass on from its own environment.
# Usage: scripts/windows/test.sh [x86_64|i686]   (BUILD_DIR and CORVANE_JOBS as for scripts/test.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-x86_64}
jobs=${CORVANE_JOBS:-$(nproc)}
build_dir=$("$here/scripts/windows/build.sh" "$arch" | tail -1)

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-windows-pass.XXXXXX")
export WINEPREFIX=$work/prefix
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$here/scripts/windows/wine-prefix.sh" "$WINEPREFIX" QT_QPA_PLATFORM=offscreen QT_FORCE_STDERR_LOGGING=1
export HOME=$WINEPREFIX.home
# One wine server for all the tests, not one started and stopped for each.
wineserver -p
bash "$here/tests/e2e/lib/x11-session.sh" ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
