#!/usr/bin/env bash
# The plug-in asks for the upgrade check; a loopback update server offers a newer version: the host shows
# "New version found" with the number, and "No Prompt" rewrites Upgrade.xml at once.
# Usage: host_upgrade.sh <upgrade_e2e_server> [en|zh]; in Chinese the Chinese server address is the one asked.
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/upgrade_lib.sh"
server_program=$1
language=${2:-en}
[ -x "$server_program" ] || fail "no update server program at $server_program"
make_sandbox

copy_installation

sandbox_on_exit 'kill $server 2>/dev/null; [ -n "${host:-}" ] && kill $host 2>/dev/null'
start_update_server "$server_program" 3.1.3.0

local_address="http://127.0.0.1:$PORT/manifest.json"
nowhere="https://updates.invalid/manifest.json"
if [ "$language" = zh ]; then
    language_code=1 title='^升级工具$' address_en=$nowhere address_zh=$local_address
else
    language_code=0 title='^UpgradeTool$' address_en=$local_address address_zh=$nowhere
fi
write_settings "$language_code" "$address_en" "$address_zh"
settings="$app/Upgrade.xml"

prompt_value() { tr -d '\n ' < "$settings" | sed -n 's:.*<Prompt><Value>\([^<]*\)</Value></Prompt>.*:\1:p'; }
requests() { wc -l < "$SANDBOX/requests.log"; }

"$app/Corvane" &
host=$!
main=$(wait_window "$host" 30) || fail "the host showed no window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1

# The sample plug-in's "Ask the host for the upgrade check" button, at its place in the 1280 x 800 window.
ask_x=180 ask_y=276
xdotool mousemove --window "$main" $ask_x $ask_y click 1
dialog=$(wait_window_named "$title" 20) || fail "no \"New version found\" dialog after the plug-in asked for the check"
note "dialog $dialog after $(requests) request(s)"
grep -q "^/manifest.json?app=lumaset&version=3.1.2.50&language=$language_code&versionType=0\$" "$SANDBOX/requests.log" \
    || fail "the check did not ask for lumaset 3.1.2.50: $(cat "$SANDBOX/requests.log")"
[ "$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p')" = "420x198" ] || fail "the dialog is not 420 x 198"
[ -n "${SCREENSHOT_DIR:-}" ] && import -window root "$SCREENSHOT_DIR/host-upgrade-$language-dialog.png"

# "No Prompt" writes the file at once, while the dialog is still open; the key stays.
xdotool mousemove --window "$dialog" 20 131 click 1
for _ in $(seq 1 50); do [ "$(prompt_value)" = "0" ] && break; sleep 0.1; done
[ "$(prompt_value)" = "0" ] || fail "checking No Prompt did not write Prompt 0: $(cat "$settings")"
grep -q "<Value>$KEY</Value>" "$settings" || fail "saving lost the update key"
grep -q "$local_address" "$settings" || fail "saving lost the server address"
[ -n "${SCREENSHOT_DIR:-}" ] && import -window "$dialog" "$SCREENSHOT_DIR/host-upgrade-$language-noprompt.png"
xdotool mousemove --window "$dialog" 20 131 click 1
for _ in $(seq 1 50); do [ "$(prompt_value)" = "1" ] && break; sleep 0.1; done
[ "$(prompt_value)" = "1" ] || fail "unchecking No Prompt did not write Prompt 1"
xdotool mousemove --window "$dialog" 20 131 click 1
for _ in $(seq 1 50); do [ "$(prompt_value)" = "0" ] && break; sleep 0.1; done
[ "$(prompt_value)" = "0" ] || fail "checking No Prompt again did not write Prompt 0"

# Cancel closes the dialog without a download.
key "$dialog" Escape
for _ in $(seq 1 50); do xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && fail "the dialog did not close on Escape"
grep -q '/package.bin' "$SANDBOX/requests.log" && fail "a package was downloaded although the user cancelled"

# With "No Prompt" on, the plug-in's next request starts no check at all.
before=$(requests)
xdotool mousemove --window "$main" $ask_x $ask_y click 1
sleep 1
[ "$(requests)" = "$before" ] || fail "a check ran although No Prompt is on"
kill -0 "$host" 2>/dev/null || fail "the host ended unexpectedly"
note "ok"
exit 0
