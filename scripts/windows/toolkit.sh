#!/usr/bin/env bash
# Installs the mingw-w64 compilers and wine, and builds the Windows toolkit (Qt 5 qtbase + qtsvg and OpenSSL's
# libcrypto, all from Debian's own source packages) once into a cache folder outside the work tree, reused while
# the source versions, the compilers and this script are unchanged. Prints the toolkit folder on its last line.
# Usage: scripts/windows/toolkit.sh [x86_64|i686]
#   CORVANE_WINTK_CACHE: cache root (default /var/cache/corvane-wintk)
#   CORVANE_TOOLKIT_JOBS: build jobs (default: the cores, at most 8)
set -euo pipefail
arch=${1:-x86_64}
case "$arch" in
    x86_64) ssl_target=mingw64; ssl_options=() ;;
    # The 32-bit assembler sources use ELF relocations that PE cannot hold.
    i686) ssl_target=mingw; ssl_options=(no-asm) ;;
    *) echo "usage: $0 [x86_64|i686]" >&2; exit 2 ;;
esac
triple=$arch-w64-mingw32
deb_arch=${arch/_/-}
cache_root=${CORVANE_WINTK_CACHE:-/var/cache/corvane-wintk}
jobs=${CORVANE_TOOLKIT_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8
say() { echo "wintk: $*" >&2; }
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# The -posix compilers: Qt and libstdc++ then share winpthreads, whose DLL ships beside the programs.
pkgs=("g++-mingw-w64-$deb_arch-posix" "gcc-mingw-w64-$deb_arch-posix" "binutils-mingw-w64-$deb_arch"
      "mingw-w64-$deb_arch-dev" wine wine64 xvfb xauth dpkg-dev perl python3 make cmake)
if [ "$arch" = i686 ]; then pkgs+=(wine32:i386); fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
updated=
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$arch" = i686 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo[@]}" dpkg --add-architecture i386
    fi
    say "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q >&2
    updated=1
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# Source packages come from the main archive's own suites (the security suite serves no sources).
src_list=/etc/apt/sources.list.d/corvane-deb-src.sources
if [ ! -f "$src_list" ]; then
    "${sudo[@]}" tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    updated=
fi
newest_source() {
    local best= v
    for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}'); do
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    echo "$best"
}
qtbase_v=$(newest_source qtbase-opensource-src)
if [ -z "$qtbase_v" ] && [ -z "$updated" ]; then
    "${sudo[@]}" apt-get update -q >&2
    qtbase_v=$(newest_source qtbase-opensource-src)
fi
qtsvg_v=$(newest_source qtsvg-opensource-src)
openssl_v=$(newest_source openssl)
[ -n "$qtbase_v" ] && [ -n "$qtsvg_v" ] && [ -n "$openssl_v" ] || { say "no source packages found"; exit 1; }

compilers=$(dpkg-query -W -f='${Package}=${Version}\n' "g++-mingw-w64-$deb_arch-posix" "binutils-mingw-w64-$deb_arch" \
    "mingw-w64-$deb_arch-dev")
inputs="arch=$arch
qtbase=$qtbase_v
qtsvg=$qtsvg_v
openssl=$openssl_v
$compilers
script=$(sha256sum "$0" | cut -c1-64)"
key=$(printf '%s\n' "$inputs" | sha256sum | cut -c1-16)
tk=$cache_root/$arch-$key
if [ -f "$tk/.complete" ]; then
    say "reusing $tk"
    echo "$tk"
    exit 0
fi

say "building the $arch toolkit into $tk with $jobs jobs (qtbase $qtbase_v, qtsvg $qtsvg_v, openssl $openssl_v)"
SECONDS=0
"${sudo[@]}" mkdir -p "$cache_root"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/corvane-wintk.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$tk.partial
rm -rf "$stage"
mkdir -p "$stage/licenses"

# The plain tool names the builds ask for, the compilers being the -posix ones.
mkdir -p "$work/tools"
for t in /usr/bin/"$triple"-*; do
    name=${t##*/}
    case "$name" in
        *-gcc-posix|*-g++-posix|*-gcc-win32|*-g++-win32|*-gcc|*-g++|*-c++|*-cpp) ;;
        *) ln -s "$t" "$work/tools/$name" ;;
    esac
done
ln -s "/usr/bin/$triple-gcc-posix" "$work/tools/$triple-gcc"
ln -s "/usr/bin/$triple-g++-posix" "$work/tools/$triple-g++"
ln -s "/usr/bin/$triple-g++-posix" "$work/tools/$triple-c++"
export PATH=$work/tools:$PATH

cd "$work"
# apt's download user cannot write to a root-only temporary folder; unprivileged download is not needed here.
apt-get source -q --download-only "openssl=$openssl_v" "qtbase-opensource-src=$qtbase_v" \
    "qtsvg-opensource-src=$qtsvg_v" 2>&1 | tail -3 >&2 || true
for dsc in openssl_*.dsc qtbase-opensource-src_*.dsc qtsvg-opensource-src_*.dsc; do
    [ -f "$dsc" ] || { say "download of the sources failed"; exit 1; }
    dpkg-source -x --no-check "$dsc" >/dev/null
done
ssl_src=$(ls -d openssl-*/ | head -1)
qtbase_src=$(ls -d qtbase-opensource-src-*/ | head -1)
qtsvg_src=$(ls -d qtsvg-opensource-src-*/ | head -1)

say "libcrypto"
# Each step joined by &&: a subshell tested by || runs without errexit.
(
    cd "$ssl_src" &&
    ./Configure "$ssl_target" --cross-compile-prefix="$triple-" --prefix="$stage" --libdir=lib \
        shared no-tests "${ssl_options[@]+"${ssl_options[@]}"}" >"$work/openssl-configure.log" 2>&1 &&
    make -j"$jobs" build_libs >"$work/openssl-build.log" 2>&1 &&
    make install_dev install_runtime_libs >"$work/openssl-install.log" 2>&1 &&
    cp LICENSE.txt "$stage/licenses/OpenSSL-LICENSE.txt"
) || { say "libcrypto failed:"; tail -n 30 "$work"/openssl-*.log >&2; exit 1; }

say "qtbase"
# mingw names these import libraries in lower case; a case-sensitive file system does not find the others.
sed -i 's/-lSecur32/-lsecur32/; s/-lCrypt32/-lcrypt32/' "$qtbase_src/src/network/ssl/ssl.pri"
mkdir -p qtbase-build
(
    cd qtbase-build &&
    "../$qtbase_src/configure" -prefix "$stage" -opensource -confirm-license \
        -xplatform win32-g++ -device-option CROSS_COMPILE="$triple-" \
        -release -shared -nomake examples -nomake tests \
        -no-opengl -no-dbus -no-icu -schannel -no-openssl \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
        -no-feature-tabletevent -no-sql-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-ibase \
        -no-sql-db2 -no-sql-oci -no-sql-tds -no-sql-sqlite2 >"$work/qtbase-configure.log" 2>&1 &&
    make -j"$jobs" >"$work/qtbase-build.log" 2>&1 &&
    make install >"$work/qtbase-install.log" 2>&1
) || { say "qtbase failed:"; tail -n 40 "$work"/qtbase-*.log >&2; exit 1; }
cp "$qtbase_src"/LICENSE.LGPL* "$qtbase_src"/LICENSE.GPL* "$stage/licenses/" 2>/dev/null || true

say "qtsvg"
mkdir -p qtsvg-build
(
    cd qtsvg-build &&
    "$stage/bin/qmake" "../$qtsvg_src/qtsvg.pro" >"$work/qtsvg-configure.log" 2>&1 &&
    make -j"$jobs" >"$work/qtsvg-build.log" 2>&1 &&
    make install >"$work/qtsvg-install.log" 2>&1
) || { say "qtsvg failed:"; tail -n 40 "$work"/qtsvg-*.log >&2; exit 1; }

for f in bin/Qt5Core.dll bin/Qt5Svg.dll plugins/platforms/qwindows.dll lib/libcrypto.dll.a include/openssl/evp.h; do
    [ -e "$stage/$f" ] || { say "the toolkit lacks $f"; exit 1; }
done
# qmake finds its Qt through this file wherever the cache is moved (the build ran in the staging folder).
printf '[Paths]\nPrefix=..\n' >"$stage/bin/qt.conf"
printf '%s\n' "$inputs" >"$stage/key.txt"
touch "$stage/.complete"
# Toolkits of earlier inputs for this architecture are of no further use.
for old in "$cache_root/$arch"-*; do
    [ "$old" = "$stage" ] || rm -rf "$old"
done
mv "$stage" "$tk"
say "built in ${SECONDS}s"
echo "$tk"
