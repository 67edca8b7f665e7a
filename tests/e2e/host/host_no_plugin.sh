#!/usr/bin/env bash
# Without a usable plug-in the host ends with exit code 0 and never shows a window.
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
exit 0
