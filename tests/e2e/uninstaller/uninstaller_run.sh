#!/usr/bin/env bash
# One whole run of the uninstaller against a sandbox installation. Usage: uninstaller_run.sh <case>
#   host-running    the client program runs: a warning, Return, exit -1, nothing removed, no question asked
#   host-running-not-installed  ... and nothing is registered, without translations: the running warning (its
#                   title is the key "Warn" of the running path's text list), so the installed check never decided
#   not-installed   no registration: a warning, Return, exit -1, nothing removed
#   hostile-description  "AppConfig.xml" holds an invalid byte ahead of a 100,000-level nest: refused for its depth,
#                   so no GUID, and the warning that the description cannot be read (it once crashed the
#                   uninstaller at start)
#   linked-registration  the registration is a link to another product's key: no key, the same warning, and the
#                   other product's key is left as it was
#   decline-escape  the question is declined with Escape: exit -1, nothing removed, the window never shown
#   decline-cancel  ... with a click on its cancel button
#   decline-close   ... with a click on its title bar's close button
#   confirm         the question is confirmed: the removal runs to the completed page, "Completed" ends it with 0;
#                   everything of the installation is gone and everything else is still there
#   close-while-removing  the title bar's close button is clicked while the removal runs: the window stays until
#                   the removal has ended, then closes by itself with 0, the removal complete
#   refused-location  the registration names the folder that holds the installation (nothing shows it is the
#                   product's): confirmed, the completed page says nothing was removed, exit 2, the sandbox unchanged
#   partly          a file of the installation cannot be removed (chattr +i): confirmed, the rest goes, shortcuts and
#                   registration too, exit 3 (skipped where chattr is refused)
#   x-lost-while-removing  the X connection is cut while the removal runs (Qt then ends the process): no crash
#                   (no abort, no fault), and the removal is finished before the process ends
#   unreadable-description  "AppConfig.xml" is a FIFO: no hang, the warning that it cannot be read, exit -1,
#                   nothing removed
#   host-during-question  the client is started while the question is open: once confirmed, the running warning,
#                   exit -1, nothing removed
#   zombie-host     a client that has ended but was never reaped (a zombie) is no running client: confirmed, removed,
#                   exit 0
#   not-found       the registered folder was deleted by hand: confirmed, the page says it was not found, the
#                   shortcuts and the registration go, exit 0
#   nothing-removed  the install folder may not be changed (chattr +i): confirmed, the page says nothing was removed
#                   and why, exit 4, the sandbox unchanged (skipped where chattr is refused)
#   protected-location  the registration names the home folder: confirmed, the page says it is a protected folder,
#                   exit 2, the sandbox unchanged
#   read-only       the install folder is on a read-only bind mount: confirmed, the page says so, exit 4, the
#                   sandbox unchanged (skipped where the mount is refused)
#   partly-shortcut  a desktop shortcut cannot be removed (chattr +i): confirmed, the page names it, exit 3 (skipped
#                   where chattr is refused)
# CORVANE_E2E_SHOTS=DIR saves a screenshot of the completed page as DIR/<case>.png (DIR/<case>-zh.png in Chinese).
# CORVANE_E2E_LANG=zh runs the case in a Chinese locale (the window titles checked in their Chinese form).
set -u
source "$CORVANE_E2E_LIB/common.sh"
case_name=${1:?case}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)

make_sandbox
shot_suffix=""
if [ "${CORVANE_E2E_LANG:-en}" = zh ]; then
    export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
    shot_suffix="-zh"
else
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
fi
unset LANGUAGE
# title <English title>: the title as this run's language shows it.
title() {
    if [ -z "$shot_suffix" ]; then echo "$1"; return; fi
    case "$1" in
        Information) echo "提示" ;;
        Warning|Warn) echo "警告" ;;
        # xdotool matches a window name as a pattern, and not the Chinese one.
        "Corvane Uninstaller") echo "^Corvane " ;;
        *) echo "$1" ;;
    esac
}
host_pid=""
# A name of its own, so that a client program started elsewhere on this machine cannot decide the case; at most
# 15 characters, the part of the name the kernel keeps for a process that has ended.
client="Cvn-e2e-$$"
sandbox_on_exit '[ -n "$host_pid" ] && { kill "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null; }'
# The confirmed removal gets enough files to last while the window is watched.
extra=0
[ "$case_name" = confirm ] && extra=50000
[ "$case_name" = zombie-host ] && extra=50000
[ "$case_name" = close-while-removing ] && extra=200000
[ "$case_name" = x-lost-while-removing ] && extra=200000
TRY_EXTRA_FILES=$extra TRY_PROGRAM_NAME=$client BUILD_DIR=$(dirname "$CORVANE_BIN_DIR") bash "$repo/scripts/try-uninstaller.sh" --layout "$SANDBOX" \
    || fail "could not lay out the sandbox installation"

install_dir="$SANDBOX/Program Files/Corvane"
registry_dir=$(find "$CORVANE_REGISTRY_ROOT" -name '{7D2C1E0B-*}.ini' -printf '%h\n')
[ -n "$registry_dir" ] || fail "no registration in the sandbox"
registration="$registry_dir/{7D2C1E0B-4A5F-4E31-9B6C-0F3A9D8E5C21}.ini"

# Everything in the sandbox with its content, leaving out the caches and run-time files a Qt program may write.
snapshot() {
    (cd "$SANDBOX" && find . \( -path ./home/.cache -o -path ./home/.config -o -path ./run \
            -o -path "./Program Files/Corvane/data" \) -prune -o -print \
        | sort | while IFS= read -r p; do
            if [ -f "$p" ]; then echo "$p $(md5sum < "$p" | cut -c1-32)"; else echo "$p"; fi
        done)
}

# panel_click <window> <x> <y>: a left click at a point of the window, as a person would make it.
panel_click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

case "$case_name" in
    host-running|host-running-not-installed)
        mkdir -p "$SANDBOX/hostbin"
        cp /bin/sleep "$SANDBOX/hostbin/$client" || fail "no copy of sleep"
        "$SANDBOX/hostbin/$client" 300 &
        host_pid=$!
        for _ in $(seq 1 50); do [ "$(readlink "/proc/$host_pid/exe" 2>/dev/null)" = "$SANDBOX/hostbin/$client" ] && break; sleep 0.1; done
        [ "$(basename "$(readlink "/proc/$host_pid/exe")")" = "$client" ] || fail "the stand-in client does not run"
        if [ "$case_name" = host-running-not-installed ]; then
            # Untranslated, the two warnings differ: the running one is titled by the key "Warn" of its
            # seven-entry text list, the not-installed one by the library's own "Warning".
            rm -f "$registration"
            rm -rf "$SANDBOX/program/translations"
        fi
        ;;
    not-installed)
        rm -f "$registration"
        ;;
    hostile-description)
        # The GUID comes ahead of the byte, so a reader that went on past it would find the registration.
        python3 -c "import sys; sys.stdout.buffer.write(b'<AppConfig><GUID>{7D2C1E0B-4A5F-4E31-9B6C-0F3A9D8E5C21}</GUID>'
            b'<CompanyName>\\xff</CompanyName>' + b'<a>' * 100000 + b'</a>' * 100000 + b'</AppConfig>')" \
            > "$SANDBOX/program/AppConfig.xml" || fail "could not write the description"
        ;;
    linked-registration)
        ln -sf "$registry_dir/{00000000-0000-0000-0000-000000000001}.ini" "$registration" || fail "no link"
        ;;
    refused-location)
        sed -i "s|^InstallLocation=.*|InstallLocation=$SANDBOX/Program Files|" "$registration"
        ;;
    protected-location)
        sed -i "s|^InstallLocation=.*|InstallLocation=$HOME|" "$registration"
        ;;
    read-only)
        ro="$SANDBOX/Program Files"
        { mount --bind "$ro" "$ro" && mount -o remount,ro,bind "$ro"; } 2>/dev/null \
            || { umount "$ro" 2>/dev/null; echo "SKIPPED: a read-only bind mount is refused here"; exit 77; }
        sandbox_on_exit 'umount "$ro" 2>/dev/null'
        ;;
    partly|nothing-removed|partly-shortcut)
        locked="$install_dir/LumasetToolPlugins/LumasetPlugin.so"
        [ "$case_name" = nothing-removed ] && locked=$install_dir
        [ "$case_name" = partly-shortcut ] && locked="$HOME/Desktop/Corvane.lnk"
        chattr +i "$locked" 2>/dev/null || { echo "SKIPPED: chattr +i is refused here"; exit 77; }
        sandbox_on_exit 'chattr -i "$locked" 2>/dev/null'
        ;;
    unreadable-description)
        rm -f "$SANDBOX/program/AppConfig.xml"
        mkfifo "$SANDBOX/program/AppConfig.xml" || fail "no FIFO"
        ;;
    host-during-question)
        mkdir -p "$SANDBOX/hostbin"
        cp /bin/sleep "$SANDBOX/hostbin/$client" || fail "no copy of sleep"
        ;;
    zombie-host)
        # The client ends at once; its parent (sleep, after the exec) never waits for it. The client starts only once
        # the parent is sleep: a bash still running would reap it.
        mkdir -p "$SANDBOX/hostbin"
        cp /bin/true "$SANDBOX/hostbin/$client" || fail "no copy of true"
        bash -c '{ sleep 1; exec "$1"; } & exec sleep 300' _ "$SANDBOX/hostbin/$client" &
        host_pid=$!
        zombie=""
        for _ in $(seq 1 100); do
            zombie=$(pgrep -P "$host_pid" 2>/dev/null | head -n 1)
            [ -n "$zombie" ] && grep -q '^State:.Z' "/proc/$zombie/status" 2>/dev/null && break
            sleep 0.1
        done
        grep -q '^State:.Z' "/proc/$zombie/status" 2>/dev/null || fail "no zombie client"
        grep -q "^Name:.$client\$" "/proc/$zombie/status" || fail "the zombie is not named as the client"
        ;;
    not-found)
        rm -rf "$install_dir"
        ;;
esac

before=$(snapshot)
use_button_probe
"$SANDBOX/program/uninstaller" &
pid=$!
w=$(wait_window "$pid" 20) || fail "no dialog appeared"
name=$(xdotool getwindowname "$w")
note "first window: '$name'"
[ "$(xdotool search --onlyvisible --pid "$pid" | wc -l)" -eq 1 ] || fail "more than one window at start-up"

# "Completed" sits at the lower right of the completed page; a person clicks it once it shows.
press_completed() {
    for _ in $(seq 1 20); do
        panel_click "$main" $((WIDTH - 12 - 36 - 44)) $((HEIGHT - 12 - 24 - 16))
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
}

# A declined question must never be followed by the main window.
watch_no_main_window() {
    while kill -0 "$pid" 2>/dev/null; do
        xdotool search --onlyvisible --name "$(title "Corvane Uninstaller")" >/dev/null 2>&1 && fail "the main window was shown"
        sleep 0.05
    done
}

case "$case_name" in
    host-running|not-installed|host-running-not-installed|hostile-description|linked-registration|unreadable-description)
        expected_title=$(title Warning)
        [ "$case_name" = host-running-not-installed ] && expected_title=Warn
        [ "$name" = "$expected_title" ] || fail "expected the warning '$expected_title', saw '$name'"
        if [ -n "${CORVANE_E2E_SHOTS:-}" ]; then sleep 0.5; import -window root "$CORVANE_E2E_SHOTS/$case_name$shot_suffix.png"; fi
        key "$w" Return
        watch_no_main_window
        wait_exit "$pid" 60
        [ "$EXIT_CODE" -eq 255 ] || fail "exit code $EXIT_CODE, expected -1"
        [ "$(snapshot)" = "$before" ] || fail "the sandbox changed"
        ;;
    decline-escape|decline-cancel|decline-close)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -eq 504 ] && [ "$HEIGHT" -eq 264 ] || fail "question is ${WIDTH}x${HEIGHT}"
        case "$case_name" in
            decline-escape) key "$w" Escape ;;
            # The cancel button is the right-most of the bottom row; the close cross is at the title's right end.
            decline-cancel) panel_click "$w" $((WIDTH - 12 - 24 - 44)) $((HEIGHT - 12 - 24 - 16)) ;;
            decline-close) panel_click "$w" $((WIDTH - 12 - 12 - 12)) $((12 + 12 + 12)) ;;
        esac
        watch_no_main_window
        wait_exit "$pid" 60
        [ "$EXIT_CODE" -eq 255 ] || fail "exit code $EXIT_CODE, expected -1"
        [ "$(snapshot)" = "$before" ] || fail "the sandbox changed"
        ;;
    confirm|zombie-host)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        xdotool search --onlyvisible --name "$(title "Corvane Uninstaller")" >/dev/null 2>&1 && fail "main window before the answer"
        key "$w" Return
        main=$(wait_window_named "$(title "Corvane Uninstaller")" 30) || fail "the main window did not appear"
        # The window is up while the removal still runs, so it shows the installing page.
        [ -e "$registration" ] || fail "the removal had ended before the window showed"
        eval "$(xdotool getwindowgeometry --shell "$main")"
        [ "$WIDTH" -eq 744 ] && [ "$HEIGHT" -eq 504 ] || fail "main window is ${WIDTH}x${HEIGHT}"
        for _ in $(seq 1 100); do [ -e "$registration" ] || break; sleep 0.1; done
        [ -e "$registration" ] && fail "the registration was not removed"
        if [ -n "${CORVANE_E2E_SHOTS:-}" ]; then sleep 1.5; import -window root "$CORVANE_E2E_SHOTS/$case_name$shot_suffix.png"; fi
        press_completed
        wait_exit "$pid" 60
        [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE, expected 0"

        for gone in "$install_dir" "$HOME/Desktop/Corvane.lnk" "$HOME/Desktop/设备批量配置工具.lnk" \
                    "$CORVANE_PUBLIC_DESKTOP/Corvane.lnk" "$CORVANE_PUBLIC_DESKTOP/设备批量配置工具.lnk" \
                    "$XDG_DATA_HOME/applications/Corvane" "$XDG_DATA_HOME/applications/设备批量配置工具" \
                    "$registration"; do
            [ -e "$gone" ] && fail "still there: $gone"
        done
        # Everything else is as it was: the canaries, the other registration and the uninstaller's own folder.
        expected=$(echo "$before" | grep -v -e '^./Program Files/Corvane' -e '/Corvane\.lnk ' -e '/设备批量配置工具' \
            -e '^./home/.local/share/applications/Corvane' -e '{7D2C1E0B-')
        [ "$(snapshot)" = "$expected" ] || { diff <(echo "$expected") <(snapshot) >&2; fail "more than the installation changed"; }
        echo "$before" | grep -q 'Keep.txt' || fail "the canaries were not laid out"
        ;;
    close-while-removing)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        key "$w" Return
        main=$(wait_window_named "$(title "Corvane Uninstaller")" 30) || fail "the main window did not appear"
        [ -e "$install_dir" ] || fail "the removal had ended before the window showed"
        # The installing page's close button, found by its object name; a screen reader calls it "Close".
        [ "$(button_line m_pCloseBtn | cut -f5)" = "Close" ] || fail "the close button is not named \"Close\""
        click_button m_pCloseBtn
        sleep 0.3
        if [ -e "$registration" ]; then
            kill -0 "$pid" 2>/dev/null || fail "the program ended while the removal ran"
            xdotool search --onlyvisible --name "$(title "Corvane Uninstaller")" >/dev/null || fail "the window closed during the removal"
        else
            note "the removal ended before the close request could be checked"
        fi
        wait_exit "$pid" 120
        [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE, expected 0"
        for gone in "$install_dir" "$HOME/Desktop/Corvane.lnk" "$XDG_DATA_HOME/applications/Corvane" "$registration"; do
            [ -e "$gone" ] && fail "still there: $gone"
        done
        [ -e "$SANDBOX/Program Files/Keep.txt" ] || fail "a canary was removed"
        ;;
    host-during-question)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        "$SANDBOX/hostbin/$client" 300 &
        host_pid=$!
        for _ in $(seq 1 50); do [ "$(readlink "/proc/$host_pid/exe" 2>/dev/null)" = "$SANDBOX/hostbin/$client" ] && break; sleep 0.1; done
        key "$w" Return
        for _ in $(seq 1 100); do
            warn=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
            [ -n "$warn" ] && [ "$warn" != "$w" ] && break
            sleep 0.1
        done
        [ -n "$warn" ] && [ "$warn" != "$w" ] || fail "no warning after the answer"
        [ "$(xdotool getwindowname "$warn")" = "$(title Warning)" ] || fail "expected the running warning, saw '$(xdotool getwindowname "$warn")'"
        if [ -n "${CORVANE_E2E_SHOTS:-}" ]; then sleep 0.5; import -window root "$CORVANE_E2E_SHOTS/$case_name$shot_suffix.png"; fi
        key "$warn" Return
        watch_no_main_window
        wait_exit "$pid" 60
        [ "$EXIT_CODE" -eq 255 ] || fail "exit code $EXIT_CODE, expected -1"
        [ "$(snapshot)" = "$before" ] || fail "the sandbox changed"
        ;;
    not-found)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        key "$w" Return
        main=$(wait_window_named "$(title "Corvane Uninstaller")" 30) || fail "the main window did not appear"
        eval "$(xdotool getwindowgeometry --shell "$main")"
        for _ in $(seq 1 100); do [ -e "$registration" ] || break; sleep 0.1; done
        sleep 1.5
        if [ -n "${CORVANE_E2E_SHOTS:-}" ]; then import -window root "$CORVANE_E2E_SHOTS/$case_name$shot_suffix.png"; fi
        press_completed
        wait_exit "$pid" 60
        [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE, expected 0 (the folder not found)"
        for gone in "$HOME/Desktop/Corvane.lnk" "$HOME/Desktop/设备批量配置工具.lnk" "$CORVANE_PUBLIC_DESKTOP/Corvane.lnk" \
                    "$XDG_DATA_HOME/applications/Corvane" "$XDG_DATA_HOME/applications/设备批量配置工具" "$registration"; do
            [ -e "$gone" ] && fail "still there: $gone"
        done
        [ -e "$SANDBOX/Program Files/Keep.txt" ] || fail "a canary was removed"
        ;;
    refused-location|partly|nothing-removed|partly-shortcut|protected-location|read-only)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        key "$w" Return
        main=$(wait_window_named "$(title "Corvane Uninstaller")" 30) || fail "the main window did not appear"
        eval "$(xdotool getwindowgeometry --shell "$main")"
        if [ "$case_name" = partly ] || [ "$case_name" = partly-shortcut ]; then
            for _ in $(seq 1 100); do [ -e "$registration" ] || break; sleep 0.1; done
        fi
        sleep 1.5
        if [ -n "${CORVANE_E2E_SHOTS:-}" ]; then import -window root "$CORVANE_E2E_SHOTS/$case_name$shot_suffix.png"; fi
        press_completed
        wait_exit "$pid" 60
        if [ "$case_name" != partly ] && [ "$case_name" != partly-shortcut ]; then
            expected_code=2
            [ "$case_name" = nothing-removed ] || [ "$case_name" = read-only ] && expected_code=4
            [ "$EXIT_CODE" -eq "$expected_code" ] || fail "exit code $EXIT_CODE, expected $expected_code (nothing removed)"
            [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "the sandbox changed"; }
        elif [ "$case_name" = partly-shortcut ]; then
            [ "$EXIT_CODE" -eq 3 ] || fail "exit code $EXIT_CODE, expected 3 (partly removed)"
            [ -f "$locked" ] || fail "the locked shortcut is gone"
            for gone in "$install_dir" "$HOME/Desktop/设备批量配置工具.lnk" "$XDG_DATA_HOME/applications/Corvane" "$registration"; do
                [ -e "$gone" ] && fail "still there: $gone"
            done
            [ -e "$SANDBOX/Program Files/Keep.txt" ] || fail "a canary was removed"
        else
            [ "$EXIT_CODE" -eq 3 ] || fail "exit code $EXIT_CODE, expected 3 (partly removed)"
            [ -f "$locked" ] || fail "the locked file is gone"
            for gone in "$install_dir/$(basename "$install_dir")" "$install_dir/Standard" "$install_dir/translations" \
                        "$HOME/Desktop/Corvane.lnk" "$XDG_DATA_HOME/applications/Corvane" "$registration"; do
                [ -e "$gone" ] && fail "still there: $gone"
            done
            [ -e "$SANDBOX/Program Files/Keep.txt" ] || fail "a canary was removed"
        fi
        ;;
    x-lost-while-removing)
        [ "$name" = "$(title Information)" ] || fail "expected the question, saw '$name'"
        key "$w" Return
        main=$(wait_window_named "$(title "Corvane Uninstaller")" 30) || fail "the main window did not appear"
        [ -e "$registration" ] || fail "the removal had ended before the connection could be cut"
        # XKillClient: the server closes the uninstaller's connection, as when the session or the X server ends.
        xdotool windowkill "$main" || fail "could not cut the connection"
        wait_exit "$pid" 120
        note "exit code after the lost connection: $EXIT_CODE"
        [ "$EXIT_CODE" -lt 128 ] || fail "the process died of signal $((EXIT_CODE - 128))"
        for gone in "$install_dir" "$registration"; do
            [ -e "$gone" ] && fail "the removal was cut short: still there: $gone"
        done
        [ -e "$SANDBOX/Program Files/Keep.txt" ] || fail "a canary was removed"
        ;;
    *) fail "unknown case $case_name" ;;
esac
note "$case_name: passed"
