#!/usr/bin/env bash
# "Upgrade" in the "New version found" dialog starts the download in a window of its own: the main window and
# the plug-in stay usable while it runs, and the window says at the end how it went.
# Usage: host_download.sh <upgrade_e2e_server> good|tampered. A good package is verified and handed to the
# desktop's handler (a stand-in xdg-open here); a tampered one is refused and deleted.
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/upgrade_lib.sh"
server_program=$1
mode=$2
[ -x "$server_program" ] || fail "no update server program at $server_program"
make_sandbox

copy_installation
fake_package_handler

server_mode=slow
[ "$mode" = tampered ] && server_mode=tampered
sandbox_on_exit 'kill $server 2>/dev/null; [ -n "${host:-}" ] && kill $host 2>/dev/null'
start_update_server "$server_program" 3.1.3.0 "$server_mode"

write_settings 0
requests() { wc -l < "$SANDBOX/requests.log"; }
shot() { [ -n "${SCREENSHOT_DIR:-}" ] && import -window root "$SCREENSHOT_DIR/host-download-$mode-$1.png"; true; }

"$app/Corvane" >"$SANDBOX/host.log" 2>&1 &
host=$!
main=$(wait_window "$host" 30) || fail "the host showed no window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1

# The sample plug-in's "Ask the host for the upgrade check" button, at its place in the 1280 x 800 window.
ask_x=180 ask_y=276
xdotool mousemove --window "$main" $ask_x $ask_y click 1
# The "New version found" dialog keeps its form's window title; the download window is titled "Upgrade".
dialog=$(wait_window_named '^UpgradeTool$' 20) || fail "no \"New version found\" dialog"
key "$dialog" Return

progress=""
for _ in $(seq 1 50); do
    for w in $(xdotool search --onlyvisible --name '^Upgrade$' 2>/dev/null); do [ "$w" != "$dialog" ] && progress=$w; done
    [ -n "$progress" ] && break
    sleep 0.1
done
[ -n "$progress" ] || fail "no download window after \"Upgrade\""
# The window shows before the connection is made: the request follows within moments.
for _ in $(seq 1 50); do grep -q '^/package.bin' "$SANDBOX/requests.log" && break; sleep 0.1; done
grep -q '^/package.bin' "$SANDBOX/requests.log" || fail "the package was not asked for"
[ -f "$SANDBOX/opened.log" ] && fail "the package was started before its download could have ended"
shot progress

# While the download runs the plug-in's page takes clicks: its button asks the host for another check.
before=$(requests)
xdotool mousemove --window "$main" $ask_x $ask_y click 1
for _ in $(seq 1 30); do [ "$(requests)" -gt "$before" ] && break; sleep 0.1; done
[ "$(requests)" -gt "$before" ] || fail "the main window did not take a click during the download"
second=$(wait_window_named '^UpgradeTool$' 10) || fail "no dialog for the check asked for during the download"
shot usable
for _ in $(seq 1 5); do
    key "$second" Escape
    for _ in $(seq 1 20); do xdotool search --onlyvisible --name '^UpgradeTool$' >/dev/null 2>&1 || break 2; sleep 0.1; done
done
xdotool search --onlyvisible --name '^UpgradeTool$' >/dev/null 2>&1 && fail "the second dialog did not close on Escape"
note "the plug-in asked for a check during the download, and the host ran it"

if [ "$mode" = good ]; then
    for _ in $(seq 1 200); do [ -f "$SANDBOX/opened.log" ] && break; sleep 0.1; done
    [ -f "$SANDBOX/opened.log" ] || fail "the verified package was not started: $(cat "$SANDBOX/host.log")"
    started=$(sed -n 1p "$SANDBOX/opened.log" | sed 's|^file://||')
    [ "$(wc -c < "$started")" = 65536 ] || fail "the started file is not the package: $started"
    grep -q 'verified package started' "$SANDBOX/host.log" || fail "the host did not log the start"
else
    for _ in $(seq 1 200); do grep -q 'downloaded package refused' "$SANDBOX/host.log" && break; sleep 0.1; done
    grep -q 'downloaded package refused and deleted: package SHA-256 does not match' "$SANDBOX/host.log" \
        || fail "the tampered package was not refused: $(cat "$SANDBOX/host.log")"
    [ -f "$SANDBOX/opened.log" ] && fail "a tampered package was started"
    [ -z "$(find "$TMPDIR" -mindepth 1 -print -quit)" ] || fail "the refused package was left: $(find "$TMPDIR")"
fi
# The window now tells the end, with an OK that closes it.
sleep 0.5
xdotool search --onlyvisible --name '^Upgrade$' >/dev/null 2>&1 || fail "no window told how the download ended"
shot end
outcome=$(xdotool search --onlyvisible --name '^Upgrade$' | tail -n 1)
key "$outcome" Return
for _ in $(seq 1 30); do xdotool search --onlyvisible --name '^Upgrade$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Upgrade$' >/dev/null 2>&1 && fail "OK did not close the window"
kill -0 "$host" 2>/dev/null || fail "the host ended unexpectedly"
note "ok ($mode)"
exit 0
