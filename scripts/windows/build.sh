#!/usr/bin/env bash
# Builds the tree for Windows (mingw-w64, the cached toolkit of toolkit.sh) into BUILD_DIR-windows (default
# build-windows; build-windows-i686 for the 32-bit build). bin/ of that folder is a Windows installation.
# Usage: scripts/windows/build.sh [x86_64|i686] [cmake arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-x86_64}
[ $# -gt 0 ] && shift
tk=$("$here/scripts/windows/toolkit.sh" "$arch" | tail -1)
build_dir=${BUILD_DIR:-$here/build}-windows
[ "$arch" = x86_64 ] || build_dir+=-$arch
# Paths found in an earlier toolkit must not outlive it.
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -qxF "CORVANE_WINTK:PATH=$tk" "$build_dir/CMakeCache.txt"; then
    rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
fi
cmake -S "$here" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$here/scripts/windows/toolchain.cmake" \
    -DCORVANE_WINTK="$tk" -DCORVANE_WINDOWS_ARCH="$arch" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DCORVANE_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$build_dir" -j "${CORVANE_JOBS:-$(nproc)}"
echo "$build_dir"
