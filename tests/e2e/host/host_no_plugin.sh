#!/usr/bin/env bash
# Without a usable plug-in (none, an unusable one, or one under another name than LumasetPlugin.so) the host ends
# with exit code 0 and never shows a window.
set -u
source "$CORVANE_E2E_LIB/common.sh"
source "$(dirname "$0")/host_lib.sh"
make_sandbox

[ -x "${CORVANE_BIN_DIR:?}/Corvane" ] || fail "no host at $CORVANE_BIN_DIR/Corvane"
for fixture in none not_interface interface_only null_widget; do
    install_copy "$SANDBOX/$fixture" "$fixture"
    "$SANDBOX/$fixture/Corvane" >"$SANDBOX/$fixture.log" 2>&1 &
    expect_no_window_and_exit $! "plug-in '$fixture'"
done

# A working plug-in under a name Qt's loader would also try is not the plug-in: only LumasetPlugin.so counts.
install_copy "$SANDBOX/prefixed" none
mkdir -p "$SANDBOX/prefixed/LumasetToolPlugins"
cp "${CORVANE_FIXTURES_DIR:?}/recording/LumasetToolPlugins/LumasetPlugin.so" \
    "$SANDBOX/prefixed/LumasetToolPlugins/libLumasetPlugin.so" || fail "no recording fixture"
export CORVANE_FIXTURE_LOG="$SANDBOX/prefixed-calls.log"
"$SANDBOX/prefixed/Corvane" >"$SANDBOX/prefixed.log" 2>&1 &
expect_no_window_and_exit $! "only libLumasetPlugin.so"
[ -e "$CORVANE_FIXTURE_LOG" ] && fail "libLumasetPlugin.so was loaded: $(cat "$CORVANE_FIXTURE_LOG")"
exit 0
