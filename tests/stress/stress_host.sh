#!/usr/bin/env bash
# The real host with the stress plug-in, on the offscreen platform: the plug-in's 8 threads call both callbacks
# 10,000 times each while the host runs; the host must handle them all and end with 0 when the plug-in asks,
# within the time limit. Prints the plug-in's figures. Usage: stress_host.sh <stress plug-in file>
set -u
source "$CORVANE_E2E_LIB/common.sh"
plugin=${1:?plug-in}
make_sandbox

# A copy of the installation with the stress plug-in in place, and no update address, so that each inquiry's
# check ends at once instead of going to the network.
program=$SANDBOX/program
cp -a "$CORVANE_BIN_DIR" "$program" || fail "cannot copy bin/"
cp "$plugin" "$program/LumasetToolPlugins/LumasetPlugin.so" || fail "cannot put the stress plug-in in place"
cat > "$program/Upgrade.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Upgrade>
    <ServerAddressEn><Value></Value></ServerAddressEn>
    <ServerAddressZh><Value></Value></ServerAddressZh>
    <Prompt><Value>1</Value></Prompt>
</Upgrade>
XML

CORVANE_STRESS_AUTORUN=1 QT_QPA_PLATFORM=offscreen timeout 240 "$program/Corvane" >"$SANDBOX/host.log" 2>&1
rc=$?
grep -v '^stress:' "$SANDBOX/host.log" | grep -v 'update check failed' | tail -n 40 >&2
grep '^stress:' "$SANDBOX/host.log" || fail "the plug-in reported no figures"
[ "$rc" -ne 124 ] || fail "the host did not finish the storm within 240 s"
[ "$rc" -eq 0 ] || fail "the host ended with $rc"
grep -q '^stress: 160000 calls from 8 threads' "$SANDBOX/host.log" || fail "not every call was made"
note "stress: passed"
