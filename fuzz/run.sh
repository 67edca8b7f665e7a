#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one for a fixed number of runs,
# all targets side by side, on a scratch copy of its seed corpus. A crash, a sanitizer report, a leak or a broken
# promise of a target fails the run; the input that did it is kept in BUILD_DIR/fuzz/artifacts/.
#
#   fuzz/run.sh            the short pass CI runs (20000 runs each)
#   fuzz/run.sh 1000000    the long pass
# BUILD_DIR (default build-fuzz/) is the clang build folder; FUZZ_SEED (default 1) makes a pass repeatable.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
runs=${1:-20000}
seed=${FUZZ_SEED:-1}
build_dir=${BUILD_DIR:-$repo/build-fuzz}
targets=(appconfig upgradexml setupxml manifest version)

CC=clang CXX=clang++ cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "${CORVANE_JOBS:-$(nproc)}" --target corvane_fuzzers

# libFuzzer checks for leaks after each input itself; the fast unwinder keeps the runs cheap.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
out=$build_dir/fuzz
rm -rf "$out/work" "$out/logs"
mkdir -p "$out/work" "$out/logs" "$out/artifacts"

pids=()
for t in "${targets[@]}"; do
    dict=$here/xml.dict
    case $t in manifest) dict=$here/json.dict ;; version) dict= ;; esac
    mkdir -p "$out/work/$t"
    # The manifest target runs with full unwinding, so that a leak inside Qt's JSON parser would show its frames.
    unwind=1
    [ "$t" = manifest ] && unwind=0
    # New inputs go to the scratch folder (the first one); the seeds in the tree stay as they are.
    ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=$unwind "$out/fuzz_$t" -runs="$runs" -seed="$seed" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" ${dict:+-dict="$dict"} \
        "$out/work/$t" "$here/corpus/$t" >"$out/logs/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
printf '%-12s %10s %10s %8s %8s %s\n' target runs exec/s cov ft result
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    rc=0
    wait "${pids[$i]}" || rc=$?
    log=$out/logs/$t.log
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    result=ok
    if [ "$rc" -ne 0 ]; then result="FAILED (exit $rc, log $log)"; failed=1; fi
    printf '%-12s %10s %10s %8s %8s %s\n' "$t" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
        "${cov:-?}" "${ft:-?}" "$result"
done
if [ "$failed" -ne 0 ]; then
    for t in "${targets[@]}"; do grep -q -e '==ERROR' -e 'deadly signal' -e 'SUMMARY' "$out/logs/$t.log" && tail -n 60 "$out/logs/$t.log"; done
    echo "fuzz: a target failed; the inputs are in $out/artifacts/" >&2
    exit 1
fi
echo "fuzz: every target ran $runs runs without a finding"
