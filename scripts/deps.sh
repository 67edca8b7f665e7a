#!/usr/bin/env bash
# Installs the Debian packages a task needs and that are missing; prints what it installs.
# Usage: scripts/deps.sh run|test|windows
set -euo pipefail

build_pkgs=(cmake make g++ pkg-config qtbase5-dev libqt5svg5-dev qttools5-dev qttools5-dev-tools libssl-dev)
# A real X server, a window manager (so close requests behave as on a desktop), input and screenshots,
# and a font with Chinese glyphs so that the Chinese texts render.
gui_pkgs=(xvfb xauth x11-utils openbox xdotool imagemagick fonts-dejavu-core fonts-wqy-microhei)
# chattr for the locked-file removal case.
# clang with its runtime libraries for the libFuzzer targets (fuzz/run.sh); the mingw-w64 compiler and wine for
# the Windows process walk built as a Windows program and run under wine (tests/windows).
test_pkgs=(e2fsprogs clang libclang-rt-14-dev g++-mingw-w64-x86-64 wine)

# The Windows pass (scripts/windows/test.sh; its compilers and wine come with scripts/windows/toolkit.sh): NSIS
# makes the installer; the installation's whole-life test serves and signs the update with python3 and openssl,
# and makes a Chinese system with glibc's locale sources (locales).
windows_pkgs=(nsis python3 openssl locales)

case "${1:-}" in
    run)  wanted=("${build_pkgs[@]}" "${gui_pkgs[@]}") ;;
    test) wanted=("${build_pkgs[@]}" "${gui_pkgs[@]}" "${test_pkgs[@]}") ;;
    windows) wanted=("${windows_pkgs[@]}") ;;
    *) echo "usage: $0 run|test|windows" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: everything needed is installed"
    exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
