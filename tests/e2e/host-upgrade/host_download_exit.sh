#!/usr/bin/env bash
# A download that is still running when the program ends. Its window belongs to the main window: a click on the
# main window leaves it above. "exit": the exit question, answered with OK, ends the program with 0 at once; the
# download stops, nothing stays in the temporary folder and the next start is not refused. "xlost": the X server
# goes away; the program ends and nothing partial stays behind.
# Usage: host_download_exit.sh <upgrade_e2e_server> exit|xlost
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/upgrade_lib.sh"
server_program=$1
mode=$2
[ -x "$server_program" ] || fail "no update server program at $server_program"
make_sandbox

copy_installation
fake_package_handler

xvfb="" wm=""
sandbox_on_exit 'kill $server 2>/dev/null; [ -n "${host:-}" ] && kill $host 2>/dev/null; [ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null'
start_update_server "$server_program" 3.1.3.0 crawl

if [ "$mode" = xlost ]; then
    # An X server of this test's own, so that taking it away leaves the session's alone.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$SANDBOX/display" 2>"$SANDBOX/xvfb.log" &
    xvfb=$!
    for _ in $(seq 1 100); do [ -s "$SANDBOX/display" ] && break; sleep 0.1; done
    [ -s "$SANDBOX/display" ] || fail "the test's own X server did not start"
    export DISPLAY=":$(tr -d '[:space:]' < "$SANDBOX/display")"
    # With the system's own configuration and themes, not the sandbox's empty folders.
    XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share openbox >"$SANDBOX/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
fi

write_settings 0
shot() { [ -n "${SCREENSHOT_DIR:-}" ] && import -window root "$SCREENSHOT_DIR/host-download-$mode-$1.png"; true; }
left_in_tmp() { find "$TMPDIR" -mindepth 1 -print -quit; }
# Bottom to top, as the window manager stacks them.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'; }
hex() { printf '0x%x' "$1"; }
above() {   # above <upper> <lower>: true when upper is stacked above lower
    local order=" $(stacking) " up low
    up=$(hex "$1") low=$(hex "$2")
    order=${order#*" $low "}
    case " $order " in *" $up "*) return 0 ;; esac
    return 1
}

"$app/Corvane" >"$SANDBOX/host.log" 2>&1 &
host=$!
main=$(wait_window "$host" 30) || fail "the host showed no window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
# The sample plug-in's "Ask the host for the upgrade check" button, at its place in the 1280 x 800 window.
xdotool mousemove --window "$main" 180 276 click 1
dialog=$(wait_window_named '^UpgradeTool$' 20) || fail "no \"New version found\" dialog"
key "$dialog" Return
progress=""
for _ in $(seq 1 50); do
    for w in $(xdotool search --onlyvisible --name '^Upgrade$' 2>/dev/null); do [ "$w" != "$dialog" ] && progress=$w; done
    [ -n "$progress" ] && break
    sleep 0.1
done
[ -n "$progress" ] || fail "no download window after \"Upgrade\""
for _ in $(seq 1 50); do [ -n "$(left_in_tmp)" ] && break; sleep 0.1; done
[ -n "$(left_in_tmp)" ] || fail "the download wrote nothing into its temporary folder"

# A click on the main window (on an empty spot of the plug-in's page) raises it, but not above the download.
xdotool mousemove --window "$main" 900 600 click 1
sleep 0.5
above "$progress" "$main" || fail "the download window went behind the main window: $(stacking)"
shot above
note "the download window stays above the clicked main window"

if [ "$mode" = exit ]; then
    read -r width < <(xwininfo -id "$main" | awk '/Width:/{print $2}')
    # The title bar's close button: 26 px, 4 px from the right edge, in the 34 px bar.
    xdotool mousemove --window "$main" $((width - 17)) 17 click 1
    question=$(wait_window_named '^TipDialogWithButtom$' 10) || fail "the close button asked nothing"
    shot question
    key "$question" Return
    wait_exit "$host" 20
    host=""
    [ "$EXIT_CODE" = 0 ] || fail "the host ended with $EXIT_CODE, not 0"
    [ -z "$(left_in_tmp)" ] || fail "left in the temporary folder: $(find "$TMPDIR" -mindepth 1)"
    shot ended
    [ -f "$SANDBOX/opened.log" ] && fail "the unfinished package was started"
    # The single-instance lock went with it: the next start shows its window.
    "$app/Corvane" >"$SANDBOX/again.log" 2>&1 &
    host=$!
    wait_window "$host" 30 >/dev/null || fail "the next start showed no window: $(cat "$SANDBOX/again.log")"
    note "exit during the download ended with 0, left nothing and the next start works"
else
    kill -KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    xvfb=""
    wait_exit "$host" 20
    host=""
    note "the host ended with $EXIT_CODE when its X server went away"
    [ -z "$(left_in_tmp)" ] || fail "the partial download was left: $(find "$TMPDIR" -mindepth 1)"
    [ -f "$SANDBOX/opened.log" ] && fail "the unfinished package was started"
    # The next start is not refused for a lock left behind (shown off screen: there is no X server now).
    QT_QPA_PLATFORM=offscreen "$app/Corvane" >"$SANDBOX/again.log" 2>&1 &
    host=$!
    sleep 3
    kill -0 "$host" 2>/dev/null || fail "the next start ended at once: $(cat "$SANDBOX/again.log")"
    note "X lost during the download: the host ended, nothing partial stayed, the next start runs"
fi
kill "$host" 2>/dev/null
wait "$host" 2>/dev/null
host=""
exit 0
