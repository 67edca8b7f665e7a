#!/usr/bin/env bash
# The host's main window on a screen of a given size, as the window manager finally has it: its size, its position
# and the minimum size it asks for. A screenshot goes to $CORVANE_E2E_SHOTS when it is set.
# Usage: host_placement.sh <screen WxH> <window WxH> <position X,Y> <minimum WxH>
set -u
source "$CORVANE_E2E_LIB/common.sh"
screen=$1 size=$2 position=$3 minimum=$4
make_sandbox

[ -x "${CORVANE_BIN_DIR:?}/Corvane" ] || fail "no host at $CORVANE_BIN_DIR/Corvane"
[ "$(xdotool getdisplaygeometry | tr ' ' x)" = "$screen" ] || fail "the screen is $(xdotool getdisplaygeometry), not $screen"

"$CORVANE_BIN_DIR/Corvane" >"$SANDBOX/host.log" 2>&1 &
pid=$!
win=$(wait_window "$pid" 30) || fail "the host showed no window"
# The window is mapped at its first size and then resized and moved; wait for the window manager to settle.
geometry() { eval "$(xdotool getwindowgeometry --shell "$win")"; echo "${WIDTH}x$HEIGHT@$X,$Y"; }
for _ in $(seq 1 50); do [ "$(geometry)" = "$size@$position" ] && break; sleep 0.1; done
sleep 0.5
[ "$(geometry)" = "$size@$position" ] || fail "on $screen the window is $(geometry), not $size@$position"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: ${minimum%x*} by ${minimum#*x}\$" || fail "the window's minimum is not $minimum: $hints"
[ -n "${CORVANE_E2E_SHOTS:-}" ] && import -window root "$CORVANE_E2E_SHOTS/host-on-$screen.png"
note "on $screen: window $size at $position, minimum $minimum"
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
