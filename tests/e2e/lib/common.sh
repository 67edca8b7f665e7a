# Shared helpers of the whole-program tests; source it from a test script.
# Every failure ends the test with a message; nothing passes silently.

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

# make_sandbox: the sandbox for one test (HOME, the XDG folders, the registry and public-desktop roots inside it).
source "$(dirname "${BASH_SOURCE[0]}")/../../lib/sandbox.sh"

# wait_window <pid> [timeout-seconds]: prints the id of the first visible window of that process.
wait_window() {
    local pid=$1 timeout=${2:-20} w
    for _ in $(seq 1 $((timeout * 10))); do
        w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
        if [ -n "$w" ]; then echo "$w"; return 0; fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_window_named <regex> [timeout-seconds]: prints the id of the first visible window whose name matches.
wait_window_named() {
    local name=$1 timeout=${2:-20} w
    for _ in $(seq 1 $((timeout * 10))); do
        w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n 1)
        if [ -n "$w" ]; then echo "$w"; return 0; fi
        sleep 0.1
    done
    return 1
}

# wait_exit <pid> [timeout-seconds]: waits for the process and sets EXIT_CODE; fails on timeout.
wait_exit() {
    local pid=$1 timeout=${2:-20}
    for _ in $(seq 1 $((timeout * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; EXIT_CODE=$?; return 0; fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    fail "process $pid did not end within ${timeout}s"
}

# key <window> <keys...>: sends keys to a window after activating it, as a person would type them.
key() {
    local w=$1; shift
    xdotool windowactivate --sync "$w" >/dev/null 2>&1 || xdotool windowfocus --sync "$w" >/dev/null 2>&1
    xdotool key --clearmodifiers "$@"
}
