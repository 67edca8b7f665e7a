#!/usr/bin/env bash
# Runs every benchmark against the README's build and prints one table of figures and ratios.
#
#   bench/run-all.sh                  uses build/ (BUILD_DIR=... for another build folder)
#
# Each figure is measured side by side with its reference in the same run, alternating, because these machines
# are noisy: compare ratios, not absolute times. The removal trees are generated in BENCH_TMPDIR (default: /dev/shm
# when it is a tmpfs, which measures the code and not the disk; else TMPDIR or /tmp). Start-up and responsiveness
# run under Xvfb (1920 x 1080) with openbox. Nothing outside the benchmarks' own temporary folders is removed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
bench=$build_dir/bench
targets=(bench_removal bench_probe bench_download bench_startup bench_bare_window bench_responsiveness Corvane LumasetPlugin uninstaller)

for tool in pgrep rm xvfb-run openbox; do
    command -v "$tool" >/dev/null || { echo "run-all: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done
if [ ! -d "$build_dir" ]; then
    echo "run-all: no build in $build_dir; build first (scripts/build.sh, see README.md)" >&2
    exit 2
fi
# Builds what is missing or stale; a no-op after the README's build.
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >/dev/null

if [ -z "${BENCH_TMPDIR:-}" ]; then
    if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ]; then
        BENCH_TMPDIR=/dev/shm
    else
        BENCH_TMPDIR=${TMPDIR:-/tmp}
    fi
fi

cpu_limit() {
    if [ -r /sys/fs/cgroup/cpu.max ]; then
        read -r quota period < /sys/fs/cgroup/cpu.max
    elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
        quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us) period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
    else
        echo "unknown"; return
    fi
    case "$quota" in max|-1) echo "none" ;; *) awk -v q="$quota" -v p="$period" 'BEGIN { printf "%.1f CPUs\n", q / p }' ;; esac
}

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
# Detail lines ("# ...") go to the terminal as they come; result lines are kept for the table.
collect() {
    "$@" 2>/dev/null | while IFS= read -r line; do
        case "$line" in
            ROW$'\t'*) printf '%s\n' "${line#ROW$'\t'}" >> "$rows" ;;
            *) printf '  %s\n' "$line" >&2 ;;
        esac
    done
    return "${PIPESTATUS[0]}"
}

started=$(date +%s)
echo "run-all: $(nproc) cores, cgroup CPU limit: $(cpu_limit); trees in $BENCH_TMPDIR ($(stat -f -c %T "$BENCH_TMPDIR")); build $build_dir" >&2
failed=0
echo "run-all: removal (engine's directory step vs rm -rf)" >&2
TMPDIR=$BENCH_TMPDIR collect "$bench/bench_removal" || failed=1
echo "run-all: process probe (isProcessRunning vs pgrep -x)" >&2
collect "$bench/bench_probe" || failed=1
echo "run-all: update download (layer vs curl -o + sha256sum)" >&2
TMPDIR=$BENCH_TMPDIR collect "$bench/bench_download" || failed=1
echo "run-all: start-up and responsiveness under Xvfb" >&2
export BENCH_BIN=$build_dir/bin BENCH_DIR=$bench BENCH_TREES=$BENCH_TMPDIR
# shellcheck disable=SC2016
collect xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
    rc=0
    "$BENCH_DIR/bench_startup" --host "$BENCH_BIN/Corvane" --bare "$BENCH_DIR/bench_bare_window" || rc=1
    TMPDIR=$BENCH_TREES "$BENCH_DIR/bench_responsiveness" --bin "$BENCH_BIN" || rc=1
    kill "$wm" 2>/dev/null
    exit $rc
' || failed=1

echo
printf '%s\n' "benchmark	measured	reference	ratio	target	met" | cat - "$rows" |
    awk -F '\t' '
        { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } rows = NR }
        END {
            for (r = 1; r <= rows; ++r) {
                line = ""
                for (i = 1; i <= 6; ++i) line = line sprintf(i == 1 ? "%-*s" : "  %*s", width[i], cell[r, i])
                print line
                if (r == 1) { rule = ""; for (i = 1; i <= 6; ++i) { for (j = 0; j < width[i] + (i > 1 ? 2 : 0); ++j) rule = rule "-" } print rule }
            }
        }'
echo
echo "run-all: $(( $(date +%s) - started )) s; ratios are measured / reference (lower is better)"
exit $failed
