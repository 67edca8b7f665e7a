#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
build_dir=${BUILD_DIR:-$here/build}
BUILD_DIR=$build_dir "$here/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
