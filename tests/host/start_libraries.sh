#!/usr/bin/env bash
# The host starts without Qt Network and OpenSSL: only the update layer's module beside it loads them, at the
# first update check. Usage: start_libraries.sh <Corvane> <UpgradeNetwork module>
set -u
host=$1 module=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$module" ] || fail "no update module at $module"
[ "$(dirname "$host")" = "$(dirname "$module")" ] || fail "the update module is not beside the program"
at_start=$(ldd "$host") || fail "ldd cannot read $host"
echo "$at_start" | grep -q 'libQt5Widgets' || fail "ldd lists no Qt for the host: $at_start"
if echo "$at_start" | grep -E 'libQt5Network|libcrypto|libssl'; then
    fail "the host loads these at start-up"
fi
ldd "$module" | grep -q 'libQt5Network' || fail "the module does not link Qt Network: is it the update module?"
ldd "$module" | grep -q 'libcrypto' || fail "the module does not link libcrypto"
echo "-- ok: no Qt Network or libcrypto at start-up; the module carries both"
