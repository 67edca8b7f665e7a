#!/usr/bin/env bash
# While the host runs for this user, a second start ends with 0 at once, without a window and without loading
# its plug-in; once the first has gone, the same start succeeds.
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/host_lib.sh"
make_sandbox

[ -x "${CORVANE_BIN_DIR:?}/Corvane" ] || fail "no host at $CORVANE_BIN_DIR/Corvane"
install_copy "$SANDBOX/second" recording
export CORVANE_FIXTURE_LOG="$SANDBOX/calls.log"

"$CORVANE_BIN_DIR/Corvane" >"$SANDBOX/first.log" 2>&1 &
first=$!
wait_window "$first" 30 >/dev/null || fail "the first host showed no window"

"$SANDBOX/second/Corvane" >"$SANDBOX/second.log" 2>&1 &
expect_no_window_and_exit $! "second instance"
[ -e "$CORVANE_FIXTURE_LOG" ] && fail "the refused instance loaded its plug-in: $(cat "$CORVANE_FIXTURE_LOG")"

kill "$first"
wait "$first" 2>/dev/null
"$SANDBOX/second/Corvane" >"$SANDBOX/third.log" 2>&1 &
third=$!
wait_window "$third" 30 >/dev/null || fail "after the first host ended, a new start showed no window"
grep -qx getWidget "$CORVANE_FIXTURE_LOG" || fail "the new start did not load its plug-in"
note "refused while the first ran; started once it had gone"
kill "$third"
wait "$third" 2>/dev/null
exit 0
