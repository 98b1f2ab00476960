#!/usr/bin/env bash
# Makes the packages into build/packages/ and checks them:
#   cgmtool_VERSION_ARCH.deb, libcgmfilter1_..., libcgmfilter-dev_...
#       from a Release build installing into /usr (build/package), their
#       contents listed with dpkg-deb and held against what each must hold,
#       their dependencies named, and lintian run on them where installed;
#   cgmfilter-VERSION-win32.zip
#       from the win32 preset: the three DLLs, their .def files, the headers
#       and README.txt, the DLLs' export and import tables checked as
#       scripts/test-windows.sh checks the build tree's.
# Installs what is missing first (as root; otherwise names the packages).
#
#   scripts/package.sh [--deb-only | --zip-only]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

make_deb=1 make_zip=1
case "${1:-}" in
  "") ;;
  --deb-only) make_zip= ;;
  --zip-only) make_deb= ;;
  *) echo "usage: $0 [--deb-only | --zip-only]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
out=$root/build/packages
mkdir -p "$out"
jobs=${JOBS:-$(nproc)}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Fails unless every pattern (an extended regex on a whole line) matches a line of the listing.
holds() {  # what, listing, pattern...
  local what=$1 listing=$2
  shift 2
  for pattern in "$@"; do
    grep -Eq "^$pattern\$" <<<"$listing" || fail "$what lacks $pattern"
  done
}

headers=(conventions results host_records vector_records raster_kernel vector_kernel)

if [ -n "$make_deb" ]; then
  echo "== Debian packages"
  build=$root/build/package
  # Debian's optimisation and hardening flags (fortified calls, stack protector,
  # read-only relocations), as a Debian build uses them.
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCGM_BUILD_TESTS=OFF -DCGM_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  rm -f "$out"/*.deb
  (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
  rm -rf "$out/_CPack_Packages"
  arch=$(dpkg --print-architecture)
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  lib=./usr/lib/$multiarch
  for package in cgmtool libcgmfilter1 libcgmfilter-dev; do
    deb=$(ls "$out"/${package}_*_"$arch".deb 2>/dev/null | head -1)
    if [ -z "$deb" ]; then
      fail "no $package package"
      continue
    fi
    listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|/$||')
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "$(basename "$deb"): Depends: $depends"
    case $package in
      cgmtool)
        holds "$package" "$listing" ./usr/bin/cgmtool ./usr/share/man/man1/cgmtool.1.gz \
          ./usr/share/doc/cgmtool/copyright
        holds "$package's dependencies" "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')" \
          'libcairo2' 'zlib1g' 'libjpeg62-turbo' 'libpng16-16' 'libxml2' 'libstdc\+\+6' 'libc6' ;;  # its PNG writer deflates with zlib itself; libxml2: --config
      libcgmfilter1)
        holds "$package" "$listing" "$lib/libcgmfilter.so.1" "$lib/libcgmfilter.so.1.0" \
          "$lib/libcgmkernel.so.1" "$lib/libcgmkernel.so.1.0" ./usr/share/doc/libcgmfilter1/copyright
        ! grep -Eq '\.so$|/include/' <<<"$listing" || fail "$package holds development files"
        holds "$package's dependencies" "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')" \
          'libcairo2' 'zlib1g' 'libjpeg62-turbo' 'libpng16-16' 'libc6' ;;  # zlib: gzip; libjpeg, libpng: image tiles
      libcgmfilter-dev)
        holds "$package" "$listing" ./usr/include/cgmfilter/cgmfilter.h \
          $(printf "./usr/include/cgmfilter/host/%s.h " "${headers[@]}") \
          "$lib/libcgmfilter.so" "$lib/libcgmkernel.so" "$lib/pkgconfig/cgmfilter.pc" "$lib/pkgconfig/cgmkernel.pc" \
          "$lib/cmake/cgmfilter/cgmfilterConfig.cmake" "$lib/cmake/cgmfilter/cgmfilterConfigVersion.cmake" \
          "$lib/cmake/cgmfilter/cgmfilterTargets.cmake"
        grep -Eq '(^|, )libcgmfilter1 \(= ' <<<"$depends" || fail "$package does not depend on its libcgmfilter1" ;;
    esac
  done
  if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags-from-file "$root/packaging/debian/lintian-ignored" \
      "$out"/*_"$arch".deb || fail "lintian found errors"
  else
    echo "package: lintian is not installed; the packages are not linted"
  fi
fi

if [ -n "$make_zip" ]; then
  echo "== Windows zip"
  win=$root/build/win32
  cmake --preset win32 >/dev/null
  cmake --build "$win" -j "$jobs" >/dev/null
  rm -f "$out"/*.zip
  (cd "$win" && cpack -G ZIP -B "$out" >/dev/null)
  rm -rf "$out/_CPack_Packages"
  zip=$(ls "$out"/cgmfilter-*-win32.zip | head -1)
  unpacked=$(mktemp -d)
  trap 'rm -rf "$unpacked"' EXIT
  (cd "$unpacked" && cmake -E tar xf "$zip")
  top=$(ls "$unpacked")
  listing=$(cd "$unpacked/$top" && find . -type f | sort)
  holds "$(basename "$zip")" "$listing" ./cgmfilter.dll ./rasterkernel.dll ./vectorkernel.dll \
    ./cgmfilter.def ./rasterkernel.def ./vectorkernel.def ./README.txt ./include/cgmfilter/cgmfilter.h \
    $(printf "./include/cgmfilter/host/%s.h " "${headers[@]}")
  scripts/test-windows.sh --tables "$unpacked/$top" || fail "the zip's DLLs fail the table checks"

  # A Windows host as README.txt says to build one: the example host against
  # import libraries made from the .def files, run under Wine on drawing.cgm
  # (4:3, so 400 x 300 pixels in the default box).
  host=$unpacked/host
  mkdir -p "$host"
  for dll in cgmfilter rasterkernel; do
    i686-w64-mingw32-dlltool -d "$unpacked/$top/$dll.def" -l "$host/lib$dll.a" -k ||
      fail "no import library from $dll.def"
  done
  if i686-w64-mingw32-gcc -std=c11 -Wall -Wextra -Werror -I"$unpacked/$top/include" \
       "$root/examples/host/example_host.c" -L"$host" -lcgmfilter -lrasterkernel -o "$unpacked/$top/example_host.exe"; then
    if command -v wine >/dev/null; then
      (cd "$unpacked/$top" && WINEPREFIX=$root/build/win32/wineprefix WINEDEBUG=-all \
        timeout 60 wine example_host.exe "$(winepath -w "$root/examples/drawing.cgm")" drawing.ppm) >/dev/null ||
        fail "the example host under Wine failed"
      [ "$(head -c 15 "$unpacked/$top/drawing.ppm" 2>/dev/null)" = "$(printf 'P6\n400 300\n255\n')" ] &&
        [ "$(stat -c %s "$unpacked/$top/drawing.ppm")" = $((15 + 400 * 300 * 3)) ] ||
        fail "the example host under Wine did not write drawing.cgm's 400 x 300 rows"
    else
      echo "package: wine is not installed; the example host for Windows is built, not run"
    fi
  else
    fail "the example host does not build against the zip"
  fi
fi

ls -l "$out"
[ "$failures" -eq 0 ] && echo "package: done"
[ "$failures" -eq 0 ]
