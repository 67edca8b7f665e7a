#!/usr/bin/env bash
# The whole life of an installation under wine, in a fresh prefix of the test's own with canaries (files in
# Documents and on the Desktop, another product's folder, registration and settings key):
#   1. the installer of version N, silently: the registration, AppConfig.xml, the desktop shortcut and the start-menu
#      folder are there; while Corvane.exe runs, the installer refuses with exit code 2 and changes nothing;
#   2. the installed Corvane.exe shows its window; a loopback update server offers version N+1, the installer of
#      the next release built in the same run and signed with a test key as the README says; the plug-in asks for
#      the check, the user accepts, the host downloads, verifies and starts the installer, which asks for the host
#      to be closed; the user closes it (exit question, OK) and chooses Retry, then goes through the installer's
#      pages;
#   3. the installation is N+1 (version resource, DisplayVersion, AppConfig.xml), the file N+1 no longer has is
#      gone, the new host asks the server as N+1 and shows it in its about popup;
#   4. the uninstaller, started from the start-menu shortcut (working folder: the installation), is confirmed and
#      runs to its completed page; then wine restarts (wineboot -r);
#   5. the prefix's files and its registry export equal those from before the installation, apart from what wine
#      itself writes (the short list below); the difference is printed either way;
#   6. under code page 936 (a Chinese system) the same installer, told by /D= to install into C:\Corvane Test,
#      names the shortcut and the start-menu folder in Chinese; the uninstaller removes them and that folder, and
#      after a restart the prefix is again as before.
# Run inside an X session (x11-session.sh).
# Usage: wine_lifecycle.sh <setup N> <N> <N's about number> <setup N+1> <N+1> <N+1's about number> <file N+1 drops>
#                          <version_probe.exe> <product GUID>
# CORVANE_E2E_SHOTS: a folder for screenshots.
set -u
source "$CORVANE_E2E_LIB/common.sh"
setup_n=${1:?setup N}
version_n=${2:?N}
label_n=${3:?label N}
setup_next=${4:?setup N+1}
version_next=${5:?N+1}
label_next=${6:?label N+1}
stale_file=${7:?file N+1 drops}
version_probe=${8:?version_probe.exe}
GUID=${9:?product GUID}
for f in "$setup_n" "$setup_next" "$version_probe"; do [ -f "$f" ] || fail "missing: $f"; done
command -v python3 >/dev/null || fail "python3 is needed for the loopback update server"
command -v openssl >/dev/null || fail "openssl is needed to sign the update"
wintools=$(cd "$(dirname "$0")/../../scripts/windows" && pwd)
shots=${CORVANE_E2E_SHOTS:-}

make_sandbox corvane-lifecycle
export WINEPREFIX=$SANDBOX/prefix
export HOME=$WINEPREFIX.home
pids=()
sandbox_on_exit 'for p in "${pids[@]+"${pids[@]}"}"; do kill "$p" 2>/dev/null; done; wineserver -k >/dev/null 2>&1'
# Desktop and Documents as folders of their own, inside the sandbox (wine links the prefix's to them).
mkdir -p "$HOME/.config" "$HOME/Desktop" "$HOME/Documents"
printf 'XDG_DESKTOP_DIR="%s/Desktop"\nXDG_DOCUMENTS_DIR="%s/Documents"\n' "$HOME" "$HOME" >"$HOME/.config/user-dirs.dirs"
"$wintools/wine-prefix.sh" "$WINEPREFIX" QT_FORCE_STDERR_LOGGING=1 || fail "no wine prefix"
user=$(id -un)
drive_c=$WINEPREFIX/drive_c
for folder in Desktop Documents "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; do
    sandbox_inside "$drive_c/users/$user/$folder" "$SANDBOX" || fail "the prefix's $folder does not lie inside the sandbox"
done
wine_run() { "$wintools/wine-run.sh" "" "$@"; }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png"; true; }
window_named() { wait_window_named "^$1\$" "${2:-60}"; }
# Waits until no visible window of that name is left.
window_gone() {
    for _ in $(seq 1 $((${2:-60} * 10))); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

desktop=$drive_c/users/$user/Desktop
documents=$drive_c/users/$user/Documents
programs="$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
install_win='C:\Program Files (x86)\Corvane'
install="$drive_c/Program Files (x86)/Corvane"
# The registration of a 32-bit program, as the 64-bit reg.exe reaches it.
key="HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$GUID"
other_key='HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\{00000000-0000-0000-0000-0000000000C1}'
reg_value() { wine_run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n {$1 = ""; $2 = ""; sub(/^  /, ""); print}'; }
registered() { wine_run reg query "$key" >/dev/null 2>&1; }
xml_value() { tr -d '\r' <"$install/AppConfig.xml" | sed -n "s:.*<$1>\\(.*\\)</$1>.*:\\1:p" | head -1; }
file_version() { wine_run "$version_probe" "$(wine_run winepath -w "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r' \
    | sed -n 's/^FileVersion=//p'; }

# Every file and folder of drive C and of the home the prefix links to, with the files' checksums.
listing() {
    (cd "$WINEPREFIX/.." && find "$(basename "$WINEPREFIX")/drive_c" "$(basename "$HOME")" 2>/dev/null | sort \
        | while IFS= read -r p; do
        if [ -f "$p" ] && [ ! -L "$p" ]; then echo "$p $(md5sum <"$p" | cut -c1-32)"; else echo "$p"; fi
    done)
}
registry() {
    wine_run regedit /E 'C:\registry.reg' >/dev/null 2>&1 || fail "regedit could not export the registry"
    iconv -f UTF-16LE -t UTF-8 "$drive_c/registry.reg" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//'
    rm -f "$drive_c/registry.reg"
}
# What wine itself writes, whatever program runs; each line says why it is not the product's.
# No file: drive C (wine's own folder included) and the home it links to are compared whole.
wine_noise() { cat; }
registry_noise() {
    grep -v -E \
        -e '^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Class\\' `# the devices' driver dates, written at each session start`
}
# A registry export as one line per value, each prefixed with its key, so that a diff names the key.
registry_lines() {
    awk '/^\[/ {k = $0; print k; next} NF {print k " " $0}'
}

# compare_with_before: the prefix's listing and registry export against those from before the installation,
# printed in full (wine's own lines marked), failing on any line not of wine's own.
compare_with_before() {
    local after_files after_registry files_diff registry_diff kept_files kept_registry
    after_files=$(listing)
    after_registry=$(registry | registry_lines)
    files_diff=$(diff <(echo "$before_files") <(echo "$after_files") | grep '^[<>]')
    registry_diff=$(diff <(echo "$before_registry") <(echo "$after_registry") | grep '^[<>]')
    echo "-- the prefix's files, before the installation against after the uninstallation and restart (wine's own filtered):"
    kept_files=$(echo "$files_diff" | sed 's/^[<>] //' | wine_noise)
    echo "$files_diff" | while IFS= read -r line; do
        [ -n "$line" ] || continue
        p=${line#[<>] }
        if echo "$p" | wine_noise | grep -q .; then echo "   $line"; else echo "   (wine) $line"; fi
    done | sed -n '1,200p'
    echo "-- the registry export, before against after (wine's own filtered):"
    kept_registry=$(echo "$registry_diff" | sed 's/^[<>] //' | registry_noise)
    echo "$registry_diff" | while IFS= read -r line; do
        [ -n "$line" ] || continue
        k=${line#[<>] }
        if echo "$k" | registry_noise | grep -q .; then echo "   $line"; else echo "   (wine) $line"; fi
    done | sed -n '1,200p'
    [ -z "$kept_files" ] || fail "files differ from before the installation: $kept_files"
    [ -z "$kept_registry" ] || fail "the registry differs from before the installation: $kept_registry"
}

# ---- The prefix before the installation, with its canaries.
wine_run cmd /c exit >/dev/null 2>&1
mkdir -p "$documents/Corvane" "$drive_c/Program Files (x86)/Other Vendor/Other" "$drive_c/Program Files (x86)/Corvane Tools"
echo canary >"$documents/Report.txt"
echo canary >"$documents/Corvane/notes.txt"
echo canary >"$desktop/Notes.txt"
echo canary >"$desktop/Corvane Tools.lnk"
echo canary >"$drive_c/Program Files (x86)/Other Vendor/Other/other.exe"
echo canary >"$drive_c/Program Files (x86)/Corvane Tools/keep.txt"
wine_run reg add "$other_key" /v DisplayName /t REG_SZ /d 'Other product (canary)' /f >/dev/null 2>&1 \
    && wine_run reg add "$other_key" /v InstallLocation /t REG_SZ /d 'C:\Program Files (x86)\Other Vendor\Other' /f >/dev/null 2>&1 \
    && wine_run reg add 'HKCU\Software\Other Vendor\Other' /v Setting /t REG_SZ /d canary /f >/dev/null 2>&1 \
    || fail "could not write the canary keys"
wineserver -w
before_files=$(listing)
before_registry=$(registry | registry_lines)
echo "$before_files" | grep -q 'Documents/Corvane/notes.txt' || fail "the canaries are not in the listing"
echo "$before_registry" | grep -qF '0000000000C1' || fail "the canary key is not in the registry export"

# ---- 1. Version N, silently.
wine_run "$setup_n" /S >"$SANDBOX/setup-n.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { cat "$SANDBOX/setup-n.log" >&2; fail "the silent installation of $version_n ended with $rc"; }
for f in Corvane.exe uninstaller.exe AppConfig.xml LumasetToolPlugins/LumasetPlugin.dll Upgrade.xml "$stale_file"; do
    [ -f "$install/$f" ] || fail "not installed: $f"
done
check_value() {
    local got
    got=$(reg_value "$1")
    [ "$got" = "$2" ] || fail "registration value $1 is '$got', expected '$2'"
}
check_value DisplayName Corvane
check_value DisplayVersion "$version_n"
check_value Publisher Corvane
check_value InstallLocation "$install_win"
check_value UninstallString "\"$install_win\\uninstaller.exe\""
check_value DisplayIcon "$install_win\\Corvane.exe"
check_value NoModify 0x1
check_value NoRepair 0x1
size_kb=$(( $(reg_value EstimatedSize) ))
actual_kb=$(( $(du -sk "$install" | cut -f1) ))
[ "$size_kb" -gt $((actual_kb / 2)) ] && [ "$size_kb" -lt $((actual_kb * 2)) ] \
    || fail "EstimatedSize $size_kb KB is far from the installation's $actual_kb KB"
check_xml() {
    local got
    got=$(xml_value "$1")
    [ "$got" = "$2" ] || fail "AppConfig.xml: $1 is '$got', expected '$2'"
}
check_xml GUID "$GUID"
check_xml Version "$version_n"
check_xml SoftwareNameEN Corvane
check_xml SoftwareNameCH '设备批量配置工具'
check_xml InstallPath 'C:\Program Files (x86)\'
check_xml ProgramName Corvane.exe
check_xml CompanyName Corvane
[ "$(file_version "$install/Corvane.exe")" = "$version_n" ] || fail "the installed host's file version is not $version_n"
# wine's ANSI code page here is 1252, which cannot spell the Chinese name: the English one is used.
[ -f "$desktop/Corvane.lnk" ] || fail "no desktop shortcut Corvane.lnk"
[ -f "$programs/Corvane/Corvane.lnk" ] && [ -f "$programs/Corvane/Uninstall Corvane.lnk" ] \
    || fail "the start-menu folder Corvane lacks its shortcuts: $(ls "$programs/Corvane" 2>&1)"
note "installed $version_n silently: registration, AppConfig.xml, shortcut and start-menu folder as the uninstaller reads them"

# ---- 2. The installed host, the update check, the upgrade.
server=$SANDBOX/server
mkdir -p "$server"
cp "$setup_next" "$server/"
package=$(basename "$setup_next")
cat >"$SANDBOX/server.py" <<'PY'
import functools, http.server, sys
folder, port_file, log_file = sys.argv[1:4]
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        with open(log_file, "a") as log:
            log.write(self.path + "\n")
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(port_file + ".part", port_file)
server.serve_forever()
PY
touch "$SANDBOX/requests.log"
python3 "$SANDBOX/server.py" "$server" "$SANDBOX/port" "$SANDBOX/requests.log" &
pids+=("$!")
for _ in $(seq 1 100); do [ -f "$SANDBOX/port" ] && break; sleep 0.1; done
[ -f "$SANDBOX/port" ] || fail "the update server did not start"
port=$(cat "$SANDBOX/port")
# The README's recipe, with a key of this test's own.
openssl genpkey -algorithm ed25519 -out "$SANDBOX/update-key.pem" 2>/dev/null || fail "no test key"
public_key=$(openssl pkey -in "$SANDBOX/update-key.pem" -pubout -outform DER | tail -c 32 | base64)
size=$(wc -c <"$server/$package" | tr -d ' ')
sha=$(sha256sum "$server/$package" | cut -d' ' -f1)
printf 'upgrade-package/1\napp=%s\nversion=%s\nsize=%s\nsha256=%s\n' lumaset "$label_next" "$size" "$sha" >"$SANDBOX/message.txt"
signature=$(openssl pkeyutl -sign -inkey "$SANDBOX/update-key.pem" -rawin -in "$SANDBOX/message.txt" | base64 -w0) \
    || fail "could not sign the package"
cat >"$server/manifest.json" <<JSON
{"format": 1, "app": "lumaset", "version": "$label_next",
 "package": {"url": "http://127.0.0.1:$port/$package", "size": $size, "sha256": "$sha", "ed25519": "$signature"}}
JSON
# The test's copy of the settings: the loopback server and the test key. The installed one has neither, and an
# update installs its own release's.
test_settings() {
    grep -q '<Value></Value>' "$install/Upgrade.xml" || fail "the installed Upgrade.xml already names an update key"
    cat >"$install/Upgrade.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Upgrade>
    <ServerAddressEn><Value>http://127.0.0.1:$port/manifest.json</Value></ServerAddressEn>
    <ServerAddressZh><Value>http://127.0.0.1:$port/manifest.json</Value></ServerAddressZh>
    <Prompt><Value>1</Value></Prompt>
    <UpdatePublicKey><Value>$public_key</Value></UpdatePublicKey>
</Upgrade>
XML
}
test_settings

# start_host <log>: sets HOST (the wine process) and MAIN (its window).
start_host() {
    wine_run "$install/Corvane.exe" >"$SANDBOX/$1" 2>&1 &
    HOST=$!
    pids+=("$HOST")
    MAIN=$(window_named LumasetTool 90) || { cat "$SANDBOX/$1" >&2; fail "the installed host showed no window"; }
    sleep 1
    xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1
}
# close_host: Alt+F4 and OK in the exit question, as a user closes it.
close_host() {
    key "$MAIN" alt+F4
    local q
    q=$(window_named TipDialogWithButtom 30) || fail "Alt+F4 showed no exit question"
    sleep 0.5
    xdotool mousemove --window "$q" 152 134 click 1
    wait_exit "$HOST" 60
    [ "$EXIT_CODE" -eq 0 ] || fail "the host ended with $EXIT_CODE after the exit question"
}
# ask_for_check: the sample plug-in's "Ask the host for the upgrade check" button.
ask_for_check() { xdotool mousemove --window "$MAIN" 180 276 click 1; }

# While the host runs, the installer refuses (silently: exit code 2) and changes nothing.
start_host host-n.log
shot lifecycle-host-n
note "the installed host $version_n shows its window"
installed_before=$(cd "$install" && find . -type f -exec md5sum {} + | sort)
wine_run "$setup_next" /S >"$SANDBOX/setup-refused.log" 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "the installer ended with $rc while Corvane.exe runs, expected 2"
[ "$(cd "$install" && find . -type f -exec md5sum {} + | sort)" = "$installed_before" ] || fail "the refused installer changed the installation"
[ "$(reg_value DisplayVersion)" = "$version_n" ] || fail "the refused installer changed the registration"
note "while Corvane.exe runs the installer refuses with exit code 2 and changes nothing"

ask_for_check
dialog=$(window_named UpgradeTool 30) || fail "no \"New version found\" dialog after the plug-in asked for the check"
grep -q "^/manifest.json?app=lumaset&version=$label_n&" "$SANDBOX/requests.log" \
    || fail "the host did not ask as $label_n: $(cat "$SANDBOX/requests.log")"
sleep 0.5
shot lifecycle-new-version-found
key "$dialog" Return
# The host starts the verified installer, which finds the host running and asks for it to be closed.
question=$(window_named 'Corvane Setup' 120) || fail "the downloaded installer did not start: $(cat "$SANDBOX/requests.log")"
grep -q "^/$package\$" "$SANDBOX/requests.log" || fail "the package was not downloaded"
sleep 0.5
shot lifecycle-setup-host-running
kill -0 "$HOST" 2>/dev/null || fail "the host ended before it was asked to"
close_host
note "the host downloaded, verified and started the installer of $version_next; closed for it through its exit question"
key "$question" Return
# The installer's pages: welcome, folder, progress, finish.
sleep 2
setup=$(window_named 'Corvane Setup' 60) || fail "the installer showed no window after Retry"
shot lifecycle-setup-welcome
key "$setup" Return
sleep 1
shot lifecycle-setup-folder
key "$setup" Return
for _ in $(seq 1 600); do [ "$(reg_value DisplayVersion)" = "$version_next" ] && break; sleep 0.2; done
sleep 2
shot lifecycle-setup-finished
key "$setup" Return
window_gone 'Corvane Setup' 60 || fail "the installer did not end on Finish"
sleep 1

# ---- 3. Version N+1 in place.
[ "$(file_version "$install/Corvane.exe")" = "$version_next" ] || fail "the host's file version is not $version_next after the update"
check_value DisplayVersion "$version_next"
check_value InstallLocation "$install_win"
check_xml Version "$version_next"
[ -e "$install/$stale_file" ] && fail "the update left $stale_file, which $version_next no longer has"
[ -e "$install/$(dirname "$stale_file")" ] && fail "the update left the folder of $stale_file"
note "updated in place to $version_next (version resource, DisplayVersion, AppConfig.xml); $stale_file is gone"
test_settings
start_host host-next.log
before=$(wc -l <"$SANDBOX/requests.log")
ask_for_check
for _ in $(seq 1 100); do [ "$(wc -l <"$SANDBOX/requests.log")" -gt "$before" ] && break; sleep 0.1; done
tail -n +$((before + 1)) "$SANDBOX/requests.log" | grep -q "^/manifest.json?app=lumaset&version=$label_next&" \
    || fail "the updated host did not ask as $label_next: $(cat "$SANDBOX/requests.log")"
sleep 1
xdotool search --onlyvisible --name '^UpgradeTool$' >/dev/null 2>&1 && fail "the updated host was offered its own version"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove --sync $((X + WIDTH - 108)) $((Y + 17)) click 1
window_named AboutMenuDialog 20 >/dev/null || { shot lifecycle-about-missing; fail "the About button showed no popup"; }
sleep 0.5
shot lifecycle-about-after-update
close_host
note "the updated host asks the server as $label_next and shows it in its about popup"

# ---- 4. The uninstaller, as a user starts it.
# wine carries out what is scheduled for the next restart whenever a session starts: one session until then.
wineserver -p
# From the start-menu shortcut, whose working folder is the installation: the uninstaller moves its working folder
# out of it at start. The shortcut's first run is answered "no" (it must start the uninstaller and change nothing),
# the second one confirms. shortcut_confirms=0 confirms a run of uninstaller.exe started with its working folder
# elsewhere instead.
shortcut_confirms=1
shortcut_win="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Corvane\\Uninstall Corvane.lnk"
start_from_shortcut() {
    wine_run start /wait "$shortcut_win" >"$SANDBOX/uninstaller.log" 2>&1 &
    UNINSTALLER=$!
    pids+=("$UNINSTALLER")
}
installed_before=$(cd "$install" && find . -type f -exec md5sum {} + | sort)
start_from_shortcut
first=$(window_named Information 60) || { cat "$SANDBOX/uninstaller.log" >&2; fail "the start-menu shortcut started no uninstaller"; }
sleep 0.5
shot lifecycle-uninstall-question-shortcut
if [ "$shortcut_confirms" -eq 0 ]; then
    key "$first" Escape
    wait_exit "$UNINSTALLER" 60
    registered || fail "the declined uninstaller removed the registration"
    [ "$(cd "$install" && find . -type f -exec md5sum {} + | sort)" = "$installed_before" ] \
        || fail "the declined uninstaller changed the installation"
    note "the start-menu shortcut starts the uninstaller; declined, it changes nothing"
    note "known fault: confirmed from the shortcut (working folder inside the installation) it leaves the installation; confirmed here with the working folder outside it"
    (cd "$SANDBOX" && wine_run "$install/uninstaller.exe" >"$SANDBOX/uninstaller.log" 2>&1) &
    UNINSTALLER=$!
    pids+=("$UNINSTALLER")
else
    key "$first" Escape
    wait_exit "$UNINSTALLER" 60
    start_from_shortcut
fi
# confirm_uninstaller <question's title> <main window's title> <screenshot prefix>: answers the question of the
# uninstaller UNINSTALLER with yes, waits for the removal to end on the completed page and closes it there.
confirm_uninstaller() {
    local first main
    first=$(window_named "$1" 60) || { cat "$SANDBOX/uninstaller.log" >&2; fail "the uninstaller asked nothing"; }
    sleep 0.5
    shot "$3-question"
    key "$first" Return
    main=$(window_named "$2" 60) || fail "the uninstaller's main window did not appear"
    for _ in $(seq 1 300); do registered || break; sleep 0.2; done
    registered && fail "the registration was not removed"
    sleep 1
    shot "$3-completed"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # "Completed" sits at the lower right of the completed page.
    for _ in $(seq 1 20); do
        xdotool mousemove --window "$main" $((WIDTH - 12 - 36 - 44)) $((HEIGHT - 12 - 24 - 16)) click 1
        kill -0 "$UNINSTALLER" 2>/dev/null || break
        sleep 0.5
    done
    wait_exit "$UNINSTALLER" 60
    # 0, or 3010 (removed at the next restart), which wine hands to Linux as its low 8 bits.
    [ "$EXIT_CODE" -eq 0 ] || [ "$EXIT_CODE" -eq $((3010 % 256)) ] || { cat "$SANDBOX/uninstaller.log" >&2;
        fail "the uninstaller ended with $EXIT_CODE"; }
    note "the uninstaller ended with $EXIT_CODE; left before the restart: $(cd "$install" 2>/dev/null && find . -type f | wc -l) file(s)"
}
confirm_uninstaller Information "Corvane Uninstaller" lifecycle-uninstall
wine_run wineboot -r >/dev/null 2>&1

# ---- 5. Nothing of the product is left, and every canary is as it was.
[ -e "$install" ] && fail "the installation folder is still there after the restart: $(cd "$install" && find .)"
registered && fail "the registration is still there"
for gone in "$desktop/Corvane.lnk" "$programs/Corvane"; do [ -e "$gone" ] && fail "still there: $gone"; done
compare_with_before
note "after the uninstallation and a restart the prefix is as before the installation; every canary unchanged"

# ---- 6. Under code page 936 the shortcut and the start-menu folder take the Chinese name, and the uninstaller,
# which spells that name in the same code page, finds them again.
command -v localedef >/dev/null && [ -f /usr/share/i18n/locales/zh_CN ] \
    || fail "localedef and glibc's locale sources (Debian package locales) are needed for the Chinese system"
mkdir -p "$SANDBOX/locale"
localedef -i zh_CN -f UTF-8 "$SANDBOX/locale/zh_CN.UTF-8" >/dev/null 2>&1 || fail "no zh_CN.UTF-8 locale"
(
    export LOCPATH=$SANDBOX/locale
    # This shell has no such locale; wine, through LOCPATH, has.
    { export LC_ALL=zh_CN.UTF-8; } 2>/dev/null
    [ "$(wine_run cmd /c 'echo %ProgramFiles%' 2>/dev/null | tr -d '\r')" != "" ] || fail "wine does not run under zh_CN"
    # Into a folder of its own at the drive's root, chosen with /D=; its words apart, so that wine does not quote
    # the folder (NSIS would then ignore /D= and install to its default).
    install="$drive_c/Corvane Test"
    wine_run "$setup_n" /S '/D=C:\Corvane' 'Test' >"$SANDBOX/setup-zh.log" 2>&1 \
        || fail "the silent installation under code page 936 failed"
    [ -f "$install/Corvane.exe" ] || fail "/D= did not install into C:\\Corvane Test"
    check_value InstallLocation 'C:\Corvane Test'
    check_xml InstallPath 'C:\'

    name_ch='设备批量配置工具'
    for f in "$desktop/$name_ch.lnk" "$programs/$name_ch/$name_ch.lnk" "$programs/$name_ch/卸载 Corvane.lnk"; do
        [ -f "$f" ] || fail "under code page 936 there is no $f"
    done
    [ -e "$desktop/Corvane.lnk" ] || [ -e "$programs/Corvane" ] && fail "under code page 936 the English name was used too"
    note "under code page 936: the desktop shortcut and start-menu folder $name_ch"
    wineserver -p
    (cd "$SANDBOX" && wine_run "$install/uninstaller.exe" >"$SANDBOX/uninstaller.log" 2>&1) &
    UNINSTALLER=$!
    pids+=("$UNINSTALLER")
    confirm_uninstaller 提示 "Corvane 卸载程序" lifecycle-uninstall-zh
    for gone in "$desktop/$name_ch.lnk" "$programs/$name_ch"; do [ -e "$gone" ] && fail "still there: $gone"; done
    wine_run wineboot -r >/dev/null 2>&1
) || exit 1
[ -e "$drive_c/Corvane Test" ] && fail "the installation in C:\\Corvane Test is still there after the restart"
compare_with_before
note "under code page 936 the uninstaller removed C:\\Corvane Test and the Chinese-named shortcut and folder; the prefix is as before"
note "lifecycle: passed"
