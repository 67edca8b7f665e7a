#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in four passes:
#   1. the normal build (BUILD_DIR, default build/): every CTest test;
#   2. the sanitizer build (BUILD_DIR-asan: ASan, LSan, UBSan): the same tests, whole-program runs included,
#      any sanitizer report failing the run;
#   3. the short fuzz pass (BUILD_DIR-fuzz, clang): each fuzz target for FUZZ_RUNS runs (default 20000);
#   4. the Windows pass "windows" (BUILD_DIR-windows-i686, mingw-w64): the tree built for 32-bit Windows, as the
#      programs ship, and its tests run under wine, the installer and the whole life of an installation among
#      them; the Windows toolkit (Qt and OpenSSL from Debian's sources) is built once into a cache outside the tree.
#      "windows64" is the same for the 64-bit build (BUILD_DIR-windows); not in the default passes.
# CORVANE_JOBS caps parallel build and test jobs (default: every core).
# CORVANE_TEST_PASSES picks passes, e.g. CORVANE_TEST_PASSES=normal for a quick check; default: the four above.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
build_dir=${BUILD_DIR:-$here/build}
passes=",${CORVANE_TEST_PASSES:-normal,asan,fuzz,windows},"
jobs=${CORVANE_JOBS:-$(nproc)}

pass_start() { echo "== test.sh: $1"; SECONDS=0; }
pass_end() { echo "== test.sh: $1 passed in ${SECONDS}s"; }

if [[ $passes == *,normal,* ]]; then
    pass_start "normal build in $build_dir"
    BUILD_DIR=$build_dir "$here/scripts/build.sh"
    (cd "$build_dir" && ctest --output-on-failure -j "$jobs")
    pass_end "normal build"
fi

if [[ $passes == *,asan,* ]]; then
    pass_start "sanitizer build in $build_dir-asan"
    BUILD_DIR=$build_dir-asan "$here/scripts/build.sh" -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF
    (
        source "$here/scripts/sanitizers/env.sh"
        cd "$build_dir-asan" && ctest --output-on-failure -j "$jobs"
    )
    pass_end "sanitizer build"
fi

if [[ $passes == *,fuzz,* ]]; then
    pass_start "short fuzz pass in $build_dir-fuzz"
    BUILD_DIR=$build_dir-fuzz bash "$here/fuzz/run.sh" "${FUZZ_RUNS:-20000}"
    pass_end "short fuzz pass"
fi

for pass in windows windows64; do
    arch=i686 folder=$build_dir-windows-i686
    [ "$pass" = windows64 ] && arch=x86_64 folder=$build_dir-windows
    if [[ $passes == *,$pass,* ]]; then
        pass_start "Windows ($arch) build in $folder, tests under wine"
        BUILD_DIR=$build_dir CORVANE_JOBS=$jobs bash "$here/scripts/windows/test.sh" "$arch"
        pass_end "Windows ($arch) pass"
    fi
done
