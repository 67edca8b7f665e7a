#!/usr/bin/env bash
# Lays out a sandbox installation of the product in a new temporary folder (install folder, desktop and public-desktop
# shortcuts, start-menu folders, uninstall registration, AppConfig.xml beside a copy of the uninstaller), runs the
# uninstaller against it and then shows what is left. HOME, the XDG folders, the registry root and the public
# desktop all point into the sandbox, so nothing outside it can be touched.
#
#   scripts/try-uninstaller.sh                 build if needed, lay out, run, show what is left
#                                              (TRY_EXTRA_FILES=N: N more files, for a removal slow enough to watch)
#   scripts/try-uninstaller.sh --layout DIR    only lay out a sandbox in the empty folder DIR, into which the
#                                              caller has already pointed every variable of tests/lib/sandbox.sh
#                                              (the tests do this with make_sandbox)
#
# With a display the uninstaller opens there and you answer it yourself. Without one it runs under Xvfb: the
# question is answered with Return, screenshots of the question, the removal and the completed page are saved
# in the sandbox, and "Completed" is pressed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
source "$here/tests/lib/sandbox.sh"

GUID='{7D2C1E0B-4A5F-4E31-9B6C-0F3A9D8E5C21}'
NAME_EN='Corvane'
NAME_CH='设备批量配置工具'
# The client program whose running process makes the uninstaller refuse (TRY_PROGRAM_NAME overrides it).
PROGRAM_NAME=${TRY_PROGRAM_NAME:-Corvane}

# The Uninstall root the uninstaller looks under, as the registry folders of the emulation spell it.
uninstall_root() {
    case "$(uname -m)" in
        x86_64|amd64|ia64) echo "HKEY_LOCAL_MACHINE/SOFTWARE/Wow6432Node/Microsoft/Windows/CurrentVersion/Uninstall" ;;
        *) echo "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall" ;;
    esac
}

# layout <dir>: the installation and a few unrelated files beside it that must survive (marked "canary").
layout() {
    local dir=$1 bin=$build_dir/bin
    sandbox_check "$dir"
    [ -x "$bin/uninstaller" ] || { echo "try-uninstaller: $bin/uninstaller is not built" >&2; exit 2; }

    local program=$dir/program install="$dir/Program Files/$NAME_EN"
    mkdir -p "$program" "$install/LumasetToolPlugins" "$install/Standard/Bp/En" "$install/translations"
    cp "$bin/uninstaller" "$program/"
    cp -r "$bin/rcc" "$bin/translations" "$program/"
    write_appconfig "$program/AppConfig.xml" "$GUID" "$NAME_EN" "$NAME_CH" "$dir/Program Files/" "$PROGRAM_NAME"
    echo "host" > "$install/$NAME_EN"
    echo "plug-in" > "$install/LumasetToolPlugins/LumasetPlugin.so"
    echo "manual" > "$install/Standard/Bp/En/manual.pdf"
    echo "qm" > "$install/translations/LumasetTool_en.qm"
    echo "canary" > "$dir/Program Files/Keep.txt"
    # TRY_EXTRA_FILES=N adds N small files to the installation, so that the removal lasts long enough to watch.
    if [ "${TRY_EXTRA_FILES:-0}" -gt 0 ]; then
        mkdir -p "$install/data"
        (cd "$install/data" && seq -f "item%06g.dat" 1 "$TRY_EXTRA_FILES" | xargs touch)
    fi

    local key_dir
    key_dir="$CORVANE_REGISTRY_ROOT/$(uninstall_root)"
    mkdir -p "$key_dir"
    printf '[General]\nInstallLocation=%s\nDisplayName=%s\n' "$install" "$NAME_EN" > "$key_dir/$GUID.ini"
    printf '[General]\nDisplayName=Other product (canary)\n' > "$key_dir/{00000000-0000-0000-0000-000000000001}.ini"

    local desktop=$HOME/Desktop apps=$XDG_DATA_HOME/applications
    mkdir -p "$desktop" "$CORVANE_PUBLIC_DESKTOP" "$apps/$NAME_EN/Manuals" "$apps/$NAME_CH" "$apps/Other"
    for d in "$desktop" "$CORVANE_PUBLIC_DESKTOP"; do
        echo "link" > "$d/$NAME_EN.lnk"
        echo "link" > "$d/$NAME_CH.lnk"
    done
    echo "link" > "$apps/$NAME_EN/$NAME_EN.lnk"
    echo "link" > "$apps/$NAME_EN/Manuals/Manual.lnk"
    echo "link" > "$apps/$NAME_CH/$NAME_EN.lnk"
    echo "canary" > "$desktop/$NAME_EN Tools.lnk"
    echo "canary" > "$desktop/Notes.txt"
    echo "canary" > "$CORVANE_PUBLIC_DESKTOP/Other.lnk"
    echo "canary" > "$apps/Other/Other.lnk"
}

if [ "${1:-}" = "--layout" ]; then
    [ -n "${2:-}" ] && [ -d "$2" ] || { echo "usage: $0 --layout DIR" >&2; exit 2; }
    layout "$(cd "$2" && pwd)"
    exit 0
fi

if [ ! -x "$build_dir/bin/uninstaller" ]; then
    echo "try-uninstaller: building the uninstaller into $build_dir"
    cmake -S "$here" -B "$build_dir" >/dev/null
    cmake --build "$build_dir" -j "${CORVANE_JOBS:-$(nproc)}" --target uninstaller
fi

# Kept when the script ends, to be looked at.
make_sandbox corvane-try keep
sandbox=$SANDBOX
layout "$sandbox"
echo "try-uninstaller: sandbox in $sandbox"
echo "--- before:"; (cd "$sandbox" && find . -path ./program -prune -o -path "./Program Files/Corvane/data" -prune -o -type f -print | sort)

rc=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$sandbox/program/uninstaller" || rc=$?
else
    echo "try-uninstaller: no display found; running under Xvfb and answering as a person would"
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        set -u
        # The window manager reads its own settings from the system folders, not the sandbox.
        env -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS openbox >/dev/null 2>&1 &
        for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
        "$1/program/uninstaller" &
        pid=$!
        # The first window is the question, whatever the language; the title of the main window starts with the product name.
        first() { for _ in $(seq 1 100); do w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1); [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done; return 1; }
        named() { for _ in $(seq 1 100); do w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1); [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done; return 1; }
        if q=$(first); then
            sleep 0.5; import -window root "$1/shot-question.png"
            xdotool windowactivate --sync "$q" >/dev/null 2>&1; xdotool key Return
        fi
        if w=$(named "^Corvane"); then
            sleep 0.3; import -window root "$1/shot-removing.png"
            while [ -e "$1/Program Files/Corvane" ]; do sleep 0.2; done
            sleep 1; import -window root "$1/shot-completed.png"
            # "Completed" sits at the lower right of the panel.
            eval "$(xdotool getwindowgeometry --shell "$w")"
            xdotool mousemove $((X + 744 - 12 - 36 - 44)) $((Y + 504 - 12 - 24 - 16)) click 1
        else
            kill "$pid"
        fi
        wait "$pid"
    ' _ "$sandbox" || rc=$?
    echo "try-uninstaller: screenshots in $sandbox (shot-*.png)"
fi
echo "try-uninstaller: the uninstaller ended with exit code $rc"
echo "--- left:"; (cd "$sandbox" && find . -path ./program -prune -o -name 'shot-*.png' -prune -o -type f -print | sort)
