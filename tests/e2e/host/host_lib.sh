# Helpers of the host's whole-program tests; source after common.sh.

# install_copy <folder> [fixture]: a copy of the host's installation; with a fixture name its plug-in replaces
# the sample one, with "none" there is no plug-in at all.
install_copy() {
    local dest=$1 fixture=${2:-}
    mkdir -p "$dest" || fail "cannot make $dest"
    cp -a "$CORVANE_BIN_DIR/." "$dest/" || fail "cannot copy the installation"
    case "$fixture" in
        "") ;;
        none) rm -rf "$dest/LumasetToolPlugins" ;;
        *)  cp "${CORVANE_FIXTURES_DIR:?}/$fixture/LumasetToolPlugins/LumasetPlugin.so" "$dest/LumasetToolPlugins/LumasetPlugin.so" \
                || fail "no fixture plug-in $fixture" ;;
    esac
}

# expect_no_window_and_exit <pid> <what>: the process ends with 0 and never shows a window.
expect_no_window_and_exit() {
    local pid=$1 what=$2
    for _ in $(seq 1 200); do
        if [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]; then
            kill "$pid" 2>/dev/null
            fail "$what: a window appeared"
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    wait_exit "$pid" 30
    [ "$EXIT_CODE" = 0 ] || fail "$what: exit code $EXIT_CODE, not 0"
    note "$what: no window, exit code 0"
}

