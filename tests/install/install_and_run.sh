#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives exactly the build tree's bin/, and both programs run from there:
# the host on the offscreen platform with no display at all, the uninstaller through a whole confirmed removal in
# a sandbox, answered as a person would. Usage: install_and_run.sh <build folder> <cmake>
set -u
source "$CORVANE_E2E_LIB/common.sh"
build=${1:?build folder}
cmake=${2:?cmake}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
make_sandbox

prefix=$SANDBOX/prefix/bin
"$cmake" --install "$build" --prefix "$prefix" >"$SANDBOX/install.log" 2>&1 || { cat "$SANDBOX/install.log" >&2; fail "cmake --install failed"; }

# The same names, types and modes, and the same bytes.
listing() { (cd "$1" && find . -printf '%y %m %P\n' | sort); }
diff <(listing "$CORVANE_BIN_DIR") <(listing "$prefix") >&2 || fail "the installed tree differs from bin/"
diff -r --no-dereference "$CORVANE_BIN_DIR" "$prefix" >&2 || fail "installed files differ from bin/"
note "installed tree equals bin/ ($(find "$prefix" -type f | wc -l) files)"

# The host, without any display: it must load the installed plug-in and translations and keep running.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$prefix/Corvane" >"$SANDBOX/host.log" 2>&1 &
host=$!
mapped() { grep -qF "$1" "/proc/$host/maps" 2>/dev/null; }
for _ in $(seq 1 200); do
    mapped "$prefix/LumasetToolPlugins/LumasetPlugin.so" && mapped "$prefix/translations/LumasetTool_en.qm" && break
    kill -0 "$host" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$host" 2>/dev/null || { cat "$SANDBOX/host.log" >&2; fail "the installed host ended on its own"; }
mapped "$prefix/LumasetToolPlugins/LumasetPlugin.so" || fail "the installed host did not load the installed plug-in"
mapped "$prefix/translations/LumasetTool_en.qm" || fail "the installed host did not load the installed translations"
mapped "$CORVANE_BIN_DIR/" && fail "the installed host uses files of the build tree"
kill "$host" && wait "$host" 2>/dev/null
note "the installed host ran offscreen with its installed plug-in"

# The uninstaller from the prefix: the whole-program removal case, with the prefix as its bin/.
CORVANE_BIN_DIR=$prefix bash "$repo/tests/e2e/uninstaller/uninstaller_run.sh" confirm || fail "the installed uninstaller failed"
note "install: passed"
