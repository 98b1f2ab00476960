#!/usr/bin/env bash
# Cross-builds libjpeg-turbo and libpng as static mingw-w64 (i686) libraries
# for cgmfilter.dll, from Debian 12's source packages with Debian's patches.
#
#   scripts/mingw-image-libs.sh PREFIX
#
# Installs PREFIX/include and PREFIX/lib/{libjpeg.a,libpng16.a}; does nothing
# when they are there. The sources come through apt with a private list of
# deb-src entries kept in PREFIX/apt (the machine's own apt setup is not
# changed); dpkg-source (dpkg-dev) unpacks them. The win32 configure runs it.
set -euo pipefail

prefix=${1:?usage: $0 PREFIX}
root=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/lib/libpng16.a" ] && exit 0
for tool in apt-get dpkg-source cmake i686-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || { echo "mingw-image-libs: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix/work
apt=$prefix/apt
rm -rf "$work"
mkdir -p "$work" "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"

# Debian 12's source entries, beside the binary ones the machine has.
cat >"$apt/parts/debian-sources.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
             -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only libjpeg-turbo libpng1.6 >/dev/null)
for dsc in "$work"/libjpeg-turbo_*.dsc "$work"/libpng1.6_*.dsc; do
  name=$(basename "$dsc" .dsc)
  dpkg-source --no-check -x "$dsc" "$work/${name%%_*}" >/dev/null
done

toolchain=$root/cmake/mingw-i686.cmake
jobs=$(nproc 2>/dev/null || echo 4)
build() {  # SOURCE_DIR, cmake options...
  local source=$1
  shift
  cmake -S "$source" -B "$source/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >/dev/null
  cmake --build "$source/build" -j "$jobs" >/dev/null
  cmake --install "$source/build" >/dev/null
}
# No SIMD (it needs nasm): libjpeg-turbo's C code decodes to the same pixels.
build "$work/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"
build "$work/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include \
  -DCMAKE_INSTALL_LIBDIR=lib
rm -rf "$work"
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/lib/libpng16.a" ] ||
  { echo "mingw-image-libs: the libraries were not installed in $prefix/lib" >&2; exit 1; }
