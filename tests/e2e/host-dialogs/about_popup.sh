#!/usr/bin/env bash
# The title bar's About button shows the about popup 378 px left of the window's right edge and 23 px below its
# top; activating the main window hides it again. With Language 1 the host speaks Chinese. Screenshots go to
# $CORVANE_E2E_SHOTS when it is set.
set -u
source "$CORVANE_E2E_LIB/common.sh"
make_sandbox

[ -x "${CORVANE_BIN_DIR:?}/Corvane" ] || fail "no host at $CORVANE_BIN_DIR/Corvane"
shots=${CORVANE_E2E_SHOTS:-}

# A copy of the installation whose set-up file asks for Chinese; the built one stays as it is.
app="$SANDBOX/app"
cp -a "$CORVANE_BIN_DIR" "$app" || fail "cannot copy the installation"
cat >"$app/setup.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Setup><Language>1</Language><VersionType>0</VersionType></Setup>
XML

use_button_probe
"$app/Corvane" >"$SANDBOX/host.log" 2>&1 &
pid=$!
main=$(wait_window "$pid" 30) || fail "the host showed no window"
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y mw=$WIDTH
note "host window $main at $mx,$my, $mw wide"

# The title bar's About button, found by its object name; a screen reader calls it by the Chinese "About".
xdotool windowactivate --sync "$main" >/dev/null 2>&1
[ "$(button_line titleAboutButton | cut -f5)" = "关于" ] || fail "the About button is not named 关于"
click_button titleAboutButton
popup=""
for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$w" != "$main" ] && popup=$w
    done
    [ -n "$popup" ] && break
    sleep 0.1
done
[ -n "$popup" ] || fail "the About button showed no popup"
eval "$(xdotool getwindowgeometry --shell "$popup")"
[ "$X,$Y" = "$((mx + mw - 378)),$((my + 23))" ] || fail "the popup is at $X,$Y, not $((mx + mw - 378)),$((my + 23))"
[ "${WIDTH}x$HEIGHT" = "312x154" ] || fail "the popup is ${WIDTH}x$HEIGHT, not 312x154"
[ "$(xdotool getwindowname "$popup")" = "关于" ] || fail "the popup's title is not the Chinese one"
[ -n "$shots" ] && import -window root "$shots/about-popup.png"

# Clicking into the main window deactivates the popup.
xdotool mousemove --sync $((mx + 200)) $((my + 400)) click 1
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$popup" || break
    sleep 0.1
done
xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$popup" && fail "the popup stayed after the main window was clicked"
note "the popup hid on deactivation"

kill "$pid"
wait "$pid" 2>/dev/null
exit 0
