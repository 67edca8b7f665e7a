#!/usr/bin/env bash
# Builds the tree for Windows (mingw-w64, the cached toolkit of toolkit.sh) into BUILD_DIR-windows-i686 (default
# build-windows-i686; BUILD_DIR-windows for the 64-bit build). bin/ of that folder is a Windows installation;
# `cmake --build <folder> --target installer` makes its installer.
# Usage: scripts/windows/build.sh [i686|x86_64] [cmake arguments...]   (default i686, as the programs ship)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-i686}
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
