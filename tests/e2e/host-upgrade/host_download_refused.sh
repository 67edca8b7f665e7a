#!/usr/bin/env bash
# An update server that cannot sign announces 4 GiB: after "Upgrade" the host refuses the offer before it asks for
# a single byte of the package, says so in the download window and leaves nothing in the temporary folder.
# Usage: host_download_refused.sh <upgrade_e2e_server> [en|zh]
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/upgrade_lib.sh"
server_program=$1
language=${2:-en}
if [ "$language" = zh ]; then
    language_code=1 dialog_title='^升级工具$' window_title='^升级$'
else
    language_code=0 dialog_title='^UpgradeTool$' window_title='^Upgrade$'
fi
[ -x "$server_program" ] || fail "no update server program at $server_program"
make_sandbox

copy_installation

sandbox_on_exit 'kill $server 2>/dev/null; [ -n "${host:-}" ] && kill $host 2>/dev/null'
start_update_server "$server_program" 3.1.3.0 unsigned

write_settings "$language_code"

"$app/Corvane" >"$SANDBOX/host.log" 2>&1 &
host=$!
main=$(wait_window "$host" 30) || fail "the host showed no window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
# The sample plug-in's "Ask the host for the upgrade check" button, at its place in the 1280 x 800 window.
xdotool mousemove --window "$main" 180 276 click 1
dialog=$(wait_window_named "$dialog_title" 20) || fail "no \"New version found\" dialog"
key "$dialog" Return

for _ in $(seq 1 50); do grep -q 'package refused before its download' "$SANDBOX/host.log" && break; sleep 0.1; done
grep -q 'package refused before its download: package signature does not verify' "$SANDBOX/host.log" \
    || fail "the unsigned offer was not refused: $(cat "$SANDBOX/host.log")"
outcome=""
for _ in $(seq 1 50); do
    outcome=$(xdotool search --onlyvisible --name "$window_title" 2>/dev/null | tail -n 1)
    [ -n "$outcome" ] && break
    sleep 0.1
done
[ -n "$outcome" ] || fail "no window told of the refusal"
sleep 0.3
[ -n "${SCREENSHOT_DIR:-}" ] && import -window root "$SCREENSHOT_DIR/host-download-refused-$language.png"
grep -q '^/package.bin' "$SANDBOX/requests.log" && fail "the package was asked for although its offer was refused"
[ -z "$(find "$TMPDIR" -mindepth 1 -print -quit)" ] || fail "something was left in the temporary folder: $(find "$TMPDIR")"
key "$outcome" Return
for _ in $(seq 1 30); do xdotool search --onlyvisible --name "$window_title" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name "$window_title" >/dev/null 2>&1 && fail "OK did not close the window"
kill -0 "$host" 2>/dev/null || fail "the host ended unexpectedly"
note "ok"
exit 0
