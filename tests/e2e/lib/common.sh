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

# use_button_probe: the programs started after it keep a list of their shown, named buttons (tests/e2e/probe), so
# that click_button finds a button by its object name wherever the layout puts it.
use_button_probe() {
    # Beside the sandbox, not in it: some tests compare the sandbox's content before and after.
    BUTTON_LIST="${SANDBOX:?make_sandbox first}.buttons.tsv"
    rm -f "$BUTTON_LIST"
    sandbox_on_exit 'rm -f "$BUTTON_LIST"'
    export QT_PLUGIN_PATH="${CORVANE_E2E_PROBE_DIR:?}" QT_QPA_GENERIC_PLUGINS="corvanebuttonprobe:$BUTTON_LIST"
}

# button_line <object name> [timeout-seconds]: the probe's line for that shown button: name, window, x, y (device
# pixels in the window) and accessible name, tab-separated; fails when no such button shows.
button_line() {
    local name=$1 timeout=${2:-20} line
    for _ in $(seq 1 $((timeout * 10))); do
        line=$(awk -F'\t' -v name="$name" '$1 == name' "${BUTTON_LIST:?use_button_probe first}" 2>/dev/null | tail -n 1)
        if [ -n "$line" ]; then echo "$line"; return 0; fi
        sleep 0.1
    done
    fail "no shown button named $name"
}

# click_button <object name> [timeout-seconds]: a left click at the middle of that shown button.
click_button() {
    local line window x y
    line=$(button_line "$@") || exit 1
    IFS=$'\t' read -r _ window x y _ <<<"$line"
    xdotool mousemove --sync --window "$window" "$x" "$y" click 1
}
