#!/usr/bin/env bash
# Builds the C libraries that Debian does not package for mingw-w64 (pugixml, libjpeg-turbo, libpng) from
# Debian's own source packages, as static 32-bit Windows libraries, into a prefix. Runs once per version:
# a finished prefix is left alone.
set -euo pipefail
prefix=${VEXA_MINGW_PREFIX:-/opt/vexa-mingw32}
toolchain="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-mingw32.cmake"
stamp="$prefix/.built-v1"
[ -f "$stamp" ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
srclist=/etc/apt/sources.list.d/vexa-src.sources
if [ ! -f "$srclist" ]; then
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | "${sudo_cmd[@]}" tee "$srclist" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "setup-mingw: fetching Debian sources of pugixml, libjpeg-turbo, libpng1.6" >&2
apt-get source --download-only -qq pugixml libjpeg-turbo libpng1.6 >/dev/null 2>&1
build() {  # name, tarball pattern, cmake options...
  local name=$1 pattern=$2; shift 2
  mkdir -p "$name" && tar -xf $pattern -C "$name" --strip-components=1
  cmake -S "$name" -B "$name/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CROSSCOMPILING_EMULATOR= -Wno-dev "$@" >/dev/null
  cmake --build "$name/build" >/dev/null
  "${sudo_cmd[@]}" cmake --install "$name/build" >/dev/null
}
build pugixml 'pugixml_*.orig.tar.gz' -DBUILD_SHARED_LIBS=OFF
build jpeg 'libjpeg-turbo_*.orig.tar.gz' -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
build png 'libpng1.6_*.orig.tar.*' -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT=/usr/i686-w64-mingw32 -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a
"${sudo_cmd[@]}" touch "$stamp"
echo "setup-mingw: libraries in $prefix" >&2
