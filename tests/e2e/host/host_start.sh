#!/usr/bin/env bash
# The host with a plug-in: a frameless 1280 x 800 window titled "LumasetTool" (its title bar shows "Corvane"),
# centred by the plug-in widget's size; the two custom title-bar buttons reach the plug-in. A screenshot goes to
# $CORVANE_E2E_SHOTS when it is set.
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/host_lib.sh"
make_sandbox

[ -x "${CORVANE_BIN_DIR:?}/Corvane" ] || fail "no host at $CORVANE_BIN_DIR/Corvane"

# First the sample plug-in, as a user would run it.
"$CORVANE_BIN_DIR/Corvane" >"$SANDBOX/host.log" 2>&1 &
pid=$!
win=$(wait_window "$pid" 30) || fail "the host showed no window"
[ "$(xdotool getwindowname "$win")" = "LumasetTool" ] || fail "window title is '$(xdotool getwindowname "$win")'"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "${WIDTH}x$HEIGHT" = "1280x800" ] || fail "window is ${WIDTH}x$HEIGHT, not 1280x800"
# Resized first, then centred by the plug-in widget's size, 1280 x 766 below the 34 px title bar:
# x = (1920 - 1280) / 2, y = (1080 - 766) / 2.
[ "$X,$Y" = "320,157" ] || fail "window at $X,$Y, not 320,157"
# Motif hints: flags, functions, decorations, ...; a frameless window asks for decorations 0.
hints=$(xprop -id "$win" _MOTIF_WM_HINTS)
decorations=$(echo "$hints" | sed -n 's/.*= *\([^,]*\), *[^,]*, *\([^,]*\),.*/\1 \2/p')
[ "$decorations" = "0x2 0x0" ] || fail "the window is not frameless: $hints"
[ -n "${CORVANE_E2E_SHOTS:-}" ] && import -window root "$CORVANE_E2E_SHOTS/host-start.png"
note "sample plug-in: frameless 1280x800 window 'LumasetTool' at 320,157"
kill "$pid"
wait "$pid" 2>/dev/null

# Then a plug-in that records the host's calls: the title-bar buttons reach it, found by their object names.
install_copy "$SANDBOX/app" recording
export CORVANE_FIXTURE_LOG="$SANDBOX/calls.log"
use_button_probe
"$SANDBOX/app/Corvane" >"$SANDBOX/host2.log" 2>&1 &
pid=$!
win=$(wait_window "$pid" 30) || fail "the host with the recording plug-in showed no window"
xdotool windowactivate --sync "$win" >/dev/null 2>&1
# What a screen reader calls the title bar's icon-only buttons.
for pair in "m_fixUpdateBtn:Repair Upgrade" "m_UpgradeTimeSettingBtn:Set upgrade time" "titleAboutButton:About" \
            "titleMinimizeButton:Minimize" "titleMaximizeButton:Maximize" "titleCloseButton:Close"; do
    [ "$(button_line "${pair%%:*}" | cut -f5)" = "${pair#*:}" ] || fail "${pair%%:*} is not named \"${pair#*:}\""
done
click_button m_fixUpdateBtn
click_button m_UpgradeTimeSettingBtn
for _ in $(seq 1 50); do
    [ "$(grep -c . "$CORVANE_FIXTURE_LOG" 2>/dev/null)" -ge 5 ] && break
    sleep 0.1
done
expected=$(printf '%s\n' setAlarmTipCallback setShowInquiryCallback getWidget fixUpgrade setUpgradeTime)
[ "$(cat "$CORVANE_FIXTURE_LOG")" = "$expected" ] || fail "the plug-in saw: $(tr '\n' ' ' <"$CORVANE_FIXTURE_LOG")"
note "the plug-in saw its callbacks, the widget request and both title-bar commands in order"
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
