#!/usr/bin/env bash
# The update check blocks the window while a slow server answers. Clicks given meanwhile (three more on the
# plug-in's check button, one on About) are dropped: once the check is over, no further check runs and no popup
# opens. After it, the same click starts a check again.
# Usage: host_check_input.sh <upgrade_e2e_server>
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/upgrade_lib.sh"
server_program=$1
[ -x "$server_program" ] || fail "no update server program at $server_program"
make_sandbox

copy_installation
# The running version: the server offers nothing newer, so a check ends without a dialog.
sandbox_on_exit 'kill $server 2>/dev/null; [ -n "${host:-}" ] && kill $host 2>/dev/null'
start_update_server "$server_program" 3.1.2.50 slowcheck

write_settings 0
requests() { grep -c '^/manifest.json' "$SANDBOX/requests.log"; }
checks_over() { grep -c 'no newer version' "$SANDBOX/host.log"; }
wait_checks_over() {   # wait_checks_over <n>
    for _ in $(seq 1 200); do [ "$(checks_over)" -ge "$1" ] && return 0; sleep 0.1; done
    fail "check $1 did not end: $(cat "$SANDBOX/host.log")"
}

"$app/Corvane" >"$SANDBOX/host.log" 2>&1 &
host=$!
main=$(wait_window "$host" 30) || fail "the host showed no window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y mw=$WIDTH
# The sample plug-in's "Ask the host for the upgrade check" button, and the title bar's About button.
ask_x=$((mx + 180)) ask_y=$((my + 276))
about_x=$((mx + mw - 108)) about_y=$((my + 17))

xdotool mousemove $ask_x $ask_y click 1
for _ in $(seq 1 50); do [ "$(requests)" -ge 1 ] && break; sleep 0.1; done
[ "$(requests)" = 1 ] || fail "the click started no check"
[ "$(checks_over)" = 0 ] || fail "the server answered too fast for this test"
for _ in 1 2 3; do xdotool mousemove $ask_x $ask_y click 1; sleep 0.1; done
xdotool mousemove $about_x $about_y click 1
[ "$(checks_over)" = 0 ] || fail "the check ended before the clicks were given"

wait_checks_over 1
sleep 2
[ "$(requests)" = 1 ] || fail "clicks given during the check were replayed: $(requests) checks"
extra=$(xdotool search --onlyvisible --pid "$host" 2>/dev/null | grep -vx "$main")
[ -z "$extra" ] || fail "a click given during the check opened a window: $(xdotool getwindowname $extra)"
note "three clicks on the check and one on About during the check were dropped"

# The neighbour: once the check is over, the same click starts one.
xdotool mousemove $ask_x $ask_y click 1
for _ in $(seq 1 50); do [ "$(requests)" -ge 2 ] && break; sleep 0.1; done
[ "$(requests)" = 2 ] || fail "a click after the check started no check"
wait_checks_over 2
note "a click after the check starts one"
kill "$host"
wait "$host" 2>/dev/null
host=""
exit 0
