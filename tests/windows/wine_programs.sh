#!/usr/bin/env bash
# Whole-program runs of the Windows build under wine, in a wine prefix of the test's own whose home lies inside
# the sandbox (so the prefix's Desktop is never the real one). Run inside an X session (x11-session.sh).
# Usage: wine_programs.sh <bin folder of the Windows build> <case>
#   host                  Corvane.exe from bin/ with LumasetPlugin.dll: the frameless 1280 x 800 window "LumasetTool"
#                         (its title bar shows "Corvane");
#                         Alt+F4 asks the exit question, Return ends it with 0
#   uninstaller-refuses   a prepared installation under the prefix's Program Files while its Corvane.exe runs:
#                         the uninstaller warns, Return ends it with -1, nothing changes
#   uninstaller-confirm   the same installation, host not running, the uninstaller started with its working folder
#                         in the installation (as a double-click in Explorer starts it): the question is confirmed,
#                         the removal runs to the completed page, "Completed" ends it; the installation, its
#                         shortcuts, start-menu folders and registration are gone, every canary is still there; what
#                         a running program keeps of itself was moved out and goes at the restart (3010), and a new
#                         installation in the same folder keeps all its files through it (wineboot -r)
#   uninstaller-links     the same with Unix links in the installation to files and folders outside (the desktop,
#                         the documents, another product's folder, an empty folder): the links stay (3), nothing
#                         behind them is scheduled, and nothing outside is lost through the restart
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

# Every file and folder of the prefix's drive C, leaving out what wine itself changes while programs run, and of
# the home its Desktop and Documents lead to (links, which find does not follow); links as links.
snapshot() {
    (cd "$drive_c" && find . \( -path ./windows -o -path ./ProgramData -o -path "./users/*/AppData/Local" \
            -o -path "./users/*/Temp" -o -path "./users/*/AppData/Roaming/Microsoft/Windows/Recent" \) -prune -o -print \
        | sort | while IFS= read -r p; do
            if [ -L "$p" ]; then echo "$p -> $(readlink "$p")"
            elif [ -f "$p" ]; then echo "$p $(md5sum < "$p" | cut -c1-32)"; else echo "$p"; fi
        done)
    (cd "$HOME" && find . | sort | while IFS= read -r p; do
            if [ -f "$p" ] && [ ! -L "$p" ]; then echo "home:$p $(md5sum < "$p" | cut -c1-32)"; else echo "home:$p"; fi
        done)
}

# start_uninstaller <title of its first window> <screenshot name> [working folder]: sets PID and FIRST (that
# window's id). wine gives the program the Windows form of the working folder it is started in.
start_uninstaller() {
    (cd "${3:-$SANDBOX}" && exec "$wintools/wine-run.sh" "" "$install/uninstaller.exe") >"$SANDBOX/uninstaller.log" 2>&1 &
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

# run_confirmed <working folder> <screenshot prefix>: the question confirmed, the removal run to the completed page,
# "Completed" pressed; sets EXIT_CODE.
run_confirmed() {
    # wine carries out what is scheduled for the next restart whenever a session starts: one session, kept until
    # the restart, so that the list can be read back first.
    wineserver -p
    start_uninstaller Information "$2-question" "$1"
    key "$FIRST" Return
    local pid=$PID
    local main
    main=$(window_named "Corvane Uninstaller" 60) || fail "the main window did not appear"
    shot "$2-installing"
    for _ in $(seq 1 300); do registered || break; sleep 0.2; done
    registered && fail "the registration was not removed"
    sleep 1
    shot "$2-completed"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # "Completed" sits at the lower right of the completed page.
    for _ in $(seq 1 20); do
        xdotool mousemove --window "$main" $((WIDTH - 12 - 36 - 44)) $((HEIGHT - 12 - 24 - 16)) click 1
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    wait_exit "$pid" 60
}

# The shortcuts, start-menu folders and registrations: the product's gone, the others' kept.
check_shortcuts() {
    for gone in "$desktop/$NAME_EN.lnk" "$public/$NAME_EN.lnk" "$programs/$NAME_EN"; do
        [ -e "$gone" ] && fail "still there: $gone"
    done
    # The Chinese name goes through the ANSI code page: only where that is 936 does it find its shortcuts and
    # start-menu folder; elsewhere they stay, and nothing else is removed in their place.
    local chinese_kept=0
    ACP=$(wine_run reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null \
        | tr -d '\r' | awk '$1 == "ACP" {print $3}')
    for target in "$desktop/$NAME_CH.lnk" "$public/$NAME_CH.lnk" "$programs/$NAME_CH"; do
        if [ "$ACP" = 936 ]; then
            [ -e "$target" ] && fail "still there: $target"
        elif [ -e "$target" ]; then
            chinese_kept=$((chinese_kept + 1))
        else
            fail "removed, though code page $ACP cannot spell its name: $target"
        fi
    done
    [ "$ACP" = 936 ] || note "ANSI code page $ACP: the $chinese_kept Chinese-named shortcuts and folders stay"
    canary_registered || fail "the other product's registration was removed"
}

# check_canaries <snapshot before>: nothing outside the installation lost or changed but the product's shortcuts.
check_canaries() {
    local expected lost
    expected=$(echo "$1" | grep -v -e '^./Program Files/Corvane' -e '/Corvane\.lnk ' -e "/$NAME_EN\$" -e "/$NAME_EN/")
    [ "$ACP" = 936 ] && expected=$(echo "$expected" | grep -v "/$NAME_CH")
    lost=$(comm -23 <(echo "$expected") <(snapshot | grep -v '^./Program Files/Corvane'))
    [ -z "$lost" ] || fail "canaries lost or changed: $lost"
    echo "$1" | grep -q 'Keep.txt' || fail "the canaries were not laid out"
    echo "$1" | grep -q 'home:./Notes.txt' || fail "the desktop's canaries are not in the snapshot"
}

# The paths scheduled for removal at the next restart, as wine recorded them.
pending_removals() {
    wine_run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
        2>/dev/null | tr -d '\r' | sed -n 's/^ *PendingFileRenameOperations *REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' \
        | sed '/^$/d'
}

# check_staged: what a running uninstaller keeps of itself (its executable and the DLLs it loaded) was moved out of
# the installation into one folder of its own, and exactly that is scheduled: its files, then the folder. Sets
# STAGED (that folder's Unix path; empty when nothing stayed).
check_staged() {
    local pending
    pending=$(pending_removals)
    STAGED=
    if [ -z "$pending" ]; then
        note "nothing is scheduled for the next restart"
        return
    fi
    local top='\??\C:\Program Files\Corvane' folder p
    folder=$(echo "$pending" | tail -1)
    case "$folder" in
        '\??\C:\'*) ;;
        *) fail "not a path of drive C: $folder" ;;
    esac
    case "$folder" in
        "$top"|"$top"\\*) fail "the installation folder is scheduled: $folder" ;;
    esac
    STAGED="$drive_c/$(echo "${folder#'\??\C:\'}" | tr '\\' /)"
    [ -d "$STAGED" ] || fail "the last path scheduled is no folder: $folder"
    while IFS= read -r p; do
        [ "$p" = "$folder" ] && continue
        case "$p" in
            "$folder"\\*) ;;
            *) fail "scheduled outside the folder the files in use were moved to: $p" ;;
        esac
        case "${p##*\\}" in
            uninstaller.exe|*.dll) ;;
            *) fail "moved out and scheduled, and not the uninstaller's own: $p" ;;
        esac
    done <<<"$pending"
    [ "$(echo "$pending" | grep -c -F -x "$folder")" -eq 1 ] || fail "the folder is scheduled more than once"
    # Exactly the files in that folder, each once.
    diff <(cd "$STAGED" && find . -mindepth 1 | sed 's|^\./||' | sort) \
        <(echo "$pending" | grep -v -F -x "$folder" | sed "s|^.*\\\\||" | sort) >&2 \
        || fail "what is scheduled is not what was moved out"
    note "moved out and scheduled for the next restart: $(($(echo "$pending" | wc -l) - 1)) files in ${folder#'\??\'}"
}

uninstaller_confirm() {
    layout
    local before
    before=$(snapshot)
    # Started from inside the installation: its working folder there must not keep the folder from going.
    run_confirmed "$install" wine-uninstaller
    check_shortcuts
    # Nothing of the installation waits for the restart: what Windows keeps of a running program was moved out.
    [ -e "$install" ] && fail "the installation folder is still there: $(cd "$install" && find . | head -20)"
    check_canaries "$before"
    note "uninstaller: removed the installation, shortcuts, start-menu folders and registration; 0 canaries lost"
    check_staged
    if [ -n "$STAGED" ]; then
        # wine hands the exit code to Linux, which keeps its low 8 bits: 3010 arrives as 194.
        [ "$EXIT_CODE" -eq $((3010 % 256)) ] || { cat "$SANDBOX/uninstaller.log" >&2;
            fail "exit code $EXIT_CODE with files scheduled, expected 3010 (removed at the next restart)"; }
    else
        [ "$EXIT_CODE" -eq 0 ] || { cat "$SANDBOX/uninstaller.log" >&2; fail "exit code $EXIT_CODE, expected 0"; }
    fi
    # A new installation in the same folder before the restart keeps every file through it.
    layout
    local reinstalled
    reinstalled=$(snapshot | grep '^./Program Files/Corvane')
    wine_run wineboot -r >/dev/null 2>&1
    [ "$(snapshot | grep '^./Program Files/Corvane')" = "$reinstalled" ] \
        || { diff <(echo "$reinstalled") <(snapshot | grep '^./Program Files/Corvane') >&2;
             fail "the new installation lost files at the restart"; }
    [ -n "$STAGED" ] && [ -e "$STAGED" ] && fail "the moved-out files are still there after a restart: $STAGED"
    note "after a restart (wineboot -r) the moved-out files are gone, and the new installation is whole"
}

uninstaller_links() {
    layout
    local documents=$drive_c/users/$(id -un)/Documents other="$drive_c/Program Files/Other"
    mkdir -p "$other/data" "$drive_c/Empty" "$install/plugins"
    echo canary > "$other/Other.exe"
    echo canary > "$other/data/settings.dat"
    echo canary > "$documents/Report.txt"
    ln -s "$desktop/Notes.txt" "$install/Notes.txt"
    ln -s "$documents" "$install/Documents"
    ln -s "$other" "$install/Other"
    ln -s "$other/data/settings.dat" "$install/plugins/settings.dat"
    ln -s "$drive_c/Empty" "$install/plugins/Empty"
    local before
    before=$(snapshot)
    run_confirmed "$SANDBOX" wine-uninstaller-links
    check_shortcuts
    check_canaries "$before"
    # wine opens a Unix link's target in the link's place: the walk leaves such links, and says so.
    local left
    left=$(cd "$install" && find . -mindepth 1 ! -type d | sort)
    [ "$left" = "$(printf '%s\n' ./Documents ./Notes.txt ./Other ./plugins/Empty ./plugins/settings.dat)" ] \
        || fail "not just the links stayed: $left"
    [ "$EXIT_CODE" -eq 3 ] || { cat "$SANDBOX/uninstaller.log" >&2;
        fail "exit code $EXIT_CODE with links left, expected 3 (some files remain)"; }
    check_staged
    wine_run wineboot -r >/dev/null 2>&1
    check_canaries "$before"
    [ -d "$drive_c/Empty" ] || fail "the empty folder a link led to was removed at the restart"
    [ -n "$STAGED" ] && [ -e "$STAGED" ] && fail "the moved-out files are still there after a restart: $STAGED"
    note "links stayed, nothing behind them was scheduled, and after a restart (wineboot -r) 0 canaries are lost"
}

case "$case_name" in
    host) host_check ;;
    uninstaller-refuses) uninstaller_refuses ;;
    uninstaller-confirm) uninstaller_confirm ;;
    uninstaller-links) uninstaller_links ;;
    *) fail "unknown case $case_name" ;;
esac
note "$case_name: passed"
