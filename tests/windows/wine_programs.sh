#!/usr/bin/env bash
# Whole-program runs of the Windows build under wine, in a wine prefix of the test's own whose home lies inside
# the sandbox (so the prefix's Desktop is never the real one). Run inside an X session (x11-session.sh).
# Usage: wine_programs.sh <bin folder of the Windows build> <case>
#   host                  Corvane.exe from bin/ with LumasetPlugin.dll: the frameless 1280 x 800 window "LumasetTool"
#                         (its title bar shows "Corvane");
#                         Alt+F4 asks the exit question, Return ends it with 0
#   uninstaller-refuses   a prepared installation under the prefix's Program Files while its Corvane.exe runs:
#                         the uninstaller warns, Return ends it with -1, nothing changes
#   uninstaller-confirm   the same installation, host not running: the question is confirmed, the removal runs to
#                         the completed page, "Completed" ends it with 0; the installation, its shortcuts,
#                         start-menu folders and registration are gone, every canary is still there
# CORVANE_E2E_SHOTS: a folder for screenshots.
set -u
source "$CORVANE_E2E_LIB/common.sh"
bin=$(cd "${1:?bin folder}" && pwd)
case_name=${2:?case}
wintools=$(cd "$(dirname "$0")/../../scripts/windows" && pwd)
shots=${CORVANE_E2E_SHOTS:-}

make_sandbox corvane-wine
export WINEPREFIX=$SANDBOX/prefix
pids=()
sandbox_on_exit 'for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null; done; wineserver -k >/dev/null 2>&1'
"$wintools/wine-prefix.sh" "$WINEPREFIX" QT_FORCE_STDERR_LOGGING=1 || fail "no wine prefix"
export HOME=$WINEPREFIX.home
for folder in Desktop Documents "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; do
    sandbox_inside "$WINEPREFIX/drive_c/users/$(id -un)/$folder" "$SANDBOX" \
        || fail "the prefix's $folder does not lie inside the sandbox"
done
wine_run() { "$wintools/wine-run.sh" "" "$@"; }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png"; }

# The visible window of that title, as wine names it after the Windows window's text.
window_named() { wait_window_named "^$1\$" "${2:-60}"; }

host_check() {
    wine_run "$bin/Corvane.exe" >"$SANDBOX/host.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local w
    w=$(window_named LumasetTool 90) || { cat "$SANDBOX/host.log" >&2; fail "the host showed no window"; }
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "${WIDTH}x$HEIGHT" = "1280x800" ] || fail "window is ${WIDTH}x$HEIGHT, not 1280x800"
    shot wine-host
    note "host: window 'LumasetTool' ${WIDTH}x$HEIGHT at $X,$Y"
    key "$w" alt+F4
    local q
    q=$(window_named TipDialogWithButtom 30) || fail "Alt+F4 showed no exit question"
    sleep 0.5
    shot wine-exit-question
    eval "$(xdotool getwindowgeometry --shell "$q")"
    [ "${WIDTH}x$HEIGHT" = "320x168" ] || fail "the exit question is ${WIDTH}x$HEIGHT, not 320x168"
    # OK is the left one of the two buttons at the lower right.
    xdotool mousemove --window "$q" 152 134 click 1
    wait_exit "$pid" 60
    [ "$EXIT_CODE" -eq 0 ] || { cat "$SANDBOX/host.log" >&2; fail "the host ended with $EXIT_CODE, expected 0"; }
    note "host: the exit question ended it with 0"
}

GUID='{7D2C1E0B-4A5F-4E31-9B6C-0F3A9D8E5C21}'
NAME_EN='Corvane'
NAME_CH='设备批量配置工具'
drive_c=$WINEPREFIX/drive_c
install="$drive_c/Program Files/$NAME_EN"
desktop=$drive_c/users/$(id -un)/Desktop
public=$drive_c/users/Public/Desktop
programs="$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
# A 64-bit Windows keeps the registrations of 32-bit programs under Wow6432Node; the uninstaller looks there.
uninstall_root='HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
[ "$(wine_run cmd /c 'echo %PROCESSOR_ARCHITECTURE%' 2>/dev/null | tr -d '\r')" = x86 ] \
    && uninstall_root='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

layout() {
    mkdir -p "$install" "$desktop" "$public" "$programs/$NAME_EN/Manuals" "$programs/$NAME_CH" "$programs/Other"
    cp -r "$bin/." "$install/"
    write_appconfig "$install/AppConfig.xml" "$GUID" "$NAME_EN" "$NAME_CH" 'C:\Program Files\' "$NAME_EN.exe"
    echo canary > "$drive_c/Program Files/Keep.txt"
    for d in "$desktop" "$public"; do
        echo link > "$d/$NAME_EN.lnk"
        echo link > "$d/$NAME_CH.lnk"
    done
    echo link > "$programs/$NAME_EN/$NAME_EN.lnk"
    echo link > "$programs/$NAME_EN/Manuals/Manual.lnk"
    echo link > "$programs/$NAME_CH/$NAME_EN.lnk"
    echo canary > "$desktop/$NAME_EN Tools.lnk"
    echo canary > "$desktop/Notes.txt"
    echo canary > "$public/Other.lnk"
    echo canary > "$programs/Other/Other.lnk"
    wine_run reg add "$uninstall_root\\$GUID" /v InstallLocation /t REG_SZ /d 'C:\Program Files\Corvane' /f >/dev/null 2>&1 \
        && wine_run reg add "$uninstall_root\\$GUID" /v DisplayName /t REG_SZ /d "$NAME_EN" /f >/dev/null 2>&1 \
        && wine_run reg add "$uninstall_root\\{00000000-0000-0000-0000-000000000001}" /v DisplayName /t REG_SZ \
            /d 'Other product (canary)' /f >/dev/null 2>&1 || fail "could not write the registration"
    registered || fail "the registration cannot be read back"
}
registered() { wine_run reg query "$uninstall_root\\$GUID" /v InstallLocation >/dev/null 2>&1; }
canary_registered() { wine_run reg query "$uninstall_root\\{00000000-0000-0000-0000-000000000001}" >/dev/null 2>&1; }

# Every file and folder of the prefix's drive C, leaving out what wine itself changes while programs run.
snapshot() {
    (cd "$drive_c" && find . \( -path ./windows -o -path ./ProgramData -o -path "./users/*/AppData/Local" \
            -o -path "./users/*/Temp" -o -path "./users/*/AppData/Roaming/Microsoft/Windows/Recent" \) -prune -o -print \
        | sort | while IFS= read -r p; do
            if [ -f "$p" ]; then echo "$p $(md5sum < "$p" | cut -c1-32)"; else echo "$p"; fi
        done)
}

# start_uninstaller <title of its first window> <screenshot name>: sets PID and FIRST (that window's id).
start_uninstaller() {
    wine_run "$install/uninstaller.exe" >"$SANDBOX/uninstaller.log" 2>&1 &
    PID=$!
    pids+=("$PID")
    FIRST=$(window_named "$1" 60) || { cat "$SANDBOX/uninstaller.log" >&2; fail "no window '$1'"; }
    sleep 0.5
    shot "$2"
}

uninstaller_refuses() {
    layout
    wine_run "$install/Corvane.exe" >"$SANDBOX/host.log" 2>&1 &
    local host=$!
    pids+=("$host")
    window_named LumasetTool 90 >/dev/null || fail "the installed host showed no window"
    local before
    before=$(snapshot)
    start_uninstaller Warning wine-uninstaller-host-running
    key "$FIRST" Return
    wait_exit "$PID" 60
    [ "$EXIT_CODE" -eq 255 ] || fail "exit code $EXIT_CODE, expected -1"
    [ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot) >&2; fail "the installation changed"; }
    registered || fail "the registration went away"
    note "uninstaller: refused while Corvane.exe runs, nothing changed"
}

uninstaller_confirm() {
    layout
    local before
    before=$(snapshot)
    # wine carries out what is scheduled for the next restart whenever a session starts: one session, kept until
    # the restart below, so that the list can be read back first.
    wineserver -p
    start_uninstaller Information wine-uninstaller-question
    key "$FIRST" Return
    local pid=$PID
    local main
    main=$(window_named "Corvane Uninstaller" 60) || fail "the main window did not appear"
    shot wine-uninstaller-installing
    for _ in $(seq 1 300); do registered || break; sleep 0.2; done
    registered && fail "the registration was not removed"
    sleep 1
    shot wine-uninstaller-completed
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # "Completed" sits at the lower right of the completed page.
    for _ in $(seq 1 20); do
        xdotool mousemove --window "$main" $((WIDTH - 12 - 36 - 44)) $((HEIGHT - 12 - 24 - 16)) click 1
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    wait_exit "$pid" 60

    for gone in "$desktop/$NAME_EN.lnk" "$public/$NAME_EN.lnk" "$programs/$NAME_EN"; do
        [ -e "$gone" ] && fail "still there: $gone"
    done
    # The Chinese name goes through the ANSI code page: only where that is 936 does it find its shortcuts and
    # start-menu folder; elsewhere they stay, and nothing else is removed in their place.
    local acp chinese_kept=0
    acp=$(wine_run reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null \
        | tr -d '\r' | awk '$1 == "ACP" {print $3}')
    for target in "$desktop/$NAME_CH.lnk" "$public/$NAME_CH.lnk" "$programs/$NAME_CH"; do
        if [ "$acp" = 936 ]; then
            [ -e "$target" ] && fail "still there: $target"
        elif [ -e "$target" ]; then
            chinese_kept=$((chinese_kept + 1))
        else
            fail "removed, though code page $acp cannot spell its name: $target"
        fi
    done
    [ "$acp" = 936 ] || note "ANSI code page $acp: the $chinese_kept Chinese-named shortcuts and folders stay"
    canary_registered || fail "the other product's registration was removed"
    # What a running program keeps of itself: its executable and the DLLs it loaded, in its own folder.
    local left=()
    if [ -d "$install" ]; then
        mapfile -t left < <(cd "$install" && find . -type f | sort)
    fi
    local expected lost
    expected=$(echo "$before" | grep -v -e '^./Program Files/Corvane' -e '/Corvane\.lnk ' -e "/$NAME_EN\$" \
        -e "/$NAME_EN/")
    [ "$acp" = 936 ] && expected=$(echo "$expected" | grep -v "/$NAME_CH")
    lost=$(comm -23 <(echo "$expected") <(snapshot | grep -v '^./Program Files/Corvane'))
    [ -z "$lost" ] || fail "canaries lost or changed: $lost"
    echo "$before" | grep -q 'Keep.txt' || fail "the canaries were not laid out"
    note "uninstaller: removed the installation, shortcuts, start-menu folders and registration; 0 canaries lost"
    # Then the uninstaller says so: scheduled for removal at the next restart (3010), not "removed" (0).
    if [ ${#left[@]} -gt 0 ]; then
        note "left in the installation folder (files a running program cannot delete on Windows): ${left[*]}"
        local f
        for f in "${left[@]}"; do
            case "$f" in
                ./uninstaller.exe|./*.dll|./*/*.dll) ;;
                *) fail "left behind, and not the uninstaller's own: $f" ;;
            esac
        done
        # wine hands the exit code to Linux, which keeps its low 8 bits: 3010 arrives as 194.
        [ "$EXIT_CODE" -eq $((3010 % 256)) ] || { cat "$SANDBOX/uninstaller.log" >&2;
            fail "exit code $EXIT_CODE with files left, expected 3010 (removed at the next restart)"; }
        # Exactly what stayed, files first, then their folders deepest first, the installation folder last; nothing
        # outside it.
        local pending expected_pending
        pending=$(wine_run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
                /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' \
            | sed -n 's/^ *PendingFileRenameOperations *REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' | sed '/^$/d')
        [ -n "$pending" ] || fail "nothing is scheduled for removal at the next restart"
        local top='\??\C:\Program Files\Corvane' p rel
        while IFS= read -r p; do
            case "$p" in
                "$top"|"$top"\\*) ;;
                *) fail "scheduled outside the installation: $p" ;;
            esac
        done <<<"$pending"
        expected_pending=$( { for f in "${left[@]}"; do echo "${f#./}"; done;
                (cd "$install" && find . -mindepth 1 -type d | sed 's|^\./||'); } | tr / '\\' \
            | while IFS= read -r rel; do printf '%s\\%s\n' "$top" "$rel"; done; echo "$top")
        [ "$(echo "$pending" | sort)" = "$(echo "$expected_pending" | sort)" ] \
            || { diff <(echo "$expected_pending" | sort) <(echo "$pending" | sort) >&2;
                 fail "the scheduled paths are not exactly what stayed"; }
        # Files before folders, each folder after everything inside it (so deepest first), the installation last.
        local seen_folder=0 line previous_depth=999 depth
        while IFS= read -r line; do
            rel=${line#"$top"}
            rel=${rel//\\//}
            if [ -d "$install$rel" ]; then
                seen_folder=1
                depth=$(echo "$rel" | tr -cd / | wc -c)
                [ "$depth" -le "$previous_depth" ] || fail "a folder is scheduled before one inside it: $line"
                previous_depth=$depth
            elif [ $seen_folder -eq 1 ]; then
                fail "a file is scheduled after a folder: $line"
            fi
        done <<<"$pending"
        [ "$(echo "$pending" | tail -1)" = "$top" ] || fail "the installation folder is not scheduled last"
        note "scheduled for removal at the next restart: $(echo "$pending" | wc -l) paths, all inside the installation"
        # A restart of wine carries the list out.
        wine_run wineboot -r >/dev/null 2>&1
        [ -e "$install" ] && fail "the installation folder is still there after a restart: $(cd "$install" && find .)"
        note "after a restart (wineboot -r) the installation folder is gone"
    else
        [ "$EXIT_CODE" -eq 0 ] || { cat "$SANDBOX/uninstaller.log" >&2; fail "exit code $EXIT_CODE, expected 0"; }
    fi
}

case "$case_name" in
    host) host_check ;;
    uninstaller-refuses) uninstaller_refuses ;;
    uninstaller-confirm) uninstaller_confirm ;;
    *) fail "unknown case $case_name" ;;
esac
note "$case_name: passed"
