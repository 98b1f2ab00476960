#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it as a developer would:
# the example host built against the installed files with find_package and
# with pkg-config, run on a bundled example; the shared libraries' exports
# and SONAMEs; a DESTDIR install; the installed cgmtool.
#
#   installed_package_test.sh BUILD_DIR SOURCE_DIR C_COMPILER [C_FLAGS]
#
# C_FLAGS are the build's own (-m32, sanitizers), used for the example too.
set -uo pipefail

build=$1 source=$2 cc=$3 cflags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
run() {  # a step whose output is shown only when it fails
  local log=$work/step.log
  "$@" >"$log" 2>&1 || { fail "$* failed:"; sed 's/^/    /' "$log" | tail -30; return 1; }
}

run cmake --install "$build" --prefix "$prefix" || exit 1
libdir=$(dirname "$(find "$prefix" -name libcgmfilter.so -print -quit)")
[ -d "$libdir" ] || { fail "no libcgmfilter.so installed"; exit 1; }

# ---- what is installed -----------------------------------------------------

for file in bin/cgmtool include/cgmfilter/cgmfilter.h include/cgmfilter/host/host_records.h \
            include/cgmfilter/host/vector_records.h include/cgmfilter/host/raster_kernel.h \
            include/cgmfilter/host/vector_kernel.h include/cgmfilter/host/results.h \
            include/cgmfilter/host/conventions.h; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for file in libcgmfilter.so.1 libcgmkernel.so.1 libcgmfilter.so libcgmkernel.so \
            pkgconfig/cgmfilter.pc pkgconfig/cgmkernel.pc \
            cmake/cgmfilter/cgmfilterConfig.cmake cmake/cgmfilter/cgmfilterConfigVersion.cmake; do
  [ -e "$libdir/$file" ] || fail "${libdir#"$prefix"/}/$file is not installed"
done
if grep -q '^CGM_HELP2MAN:FILEPATH=/' "$build/CMakeCache.txt"; then
  zcat "$prefix/share/man/man1/cgmtool.1.gz" 2>/dev/null | grep -q '^\.TH CGMTOOL "1"' ||
    fail "share/man/man1/cgmtool.1.gz is not cgmtool's man page"
fi

# Defined dynamic symbols of a library, sorted, one per line.
exports_of() { nm -D --defined-only "$1" | awk '{ print $NF }' | sort; }

want="fltInfo fltLoad fltSave"
got=$(exports_of "$libdir/libcgmfilter.so" | tr '\n' ' ')
[ "$got" = "$want " ] || fail "libcgmfilter.so exports [$got], expected [$want]"
kernel_ops="rkAccessBitmap rkAlloc rkAllocBitmap rkBeginRender rkClose rkEndRender rkFree rkFreeBitmap
  rkGetRow rkInitBitmap rkOpen rkRead rkReleaseAccess rkRenderSetup rkSeek rkWrite vkAddBrush vkAddEllipse
  vkAddFont vkAddLine vkAddPen vkAddPolygon vkAddText vkAdjustSize vkCopy vkCopyPoint vkFinalize vkFree
  vkGetItem vkInit vkRender vkRenderSetup"
got=$(exports_of "$libdir/libcgmkernel.so")
diff <(echo $kernel_ops | tr ' ' '\n') <(echo "$got") >"$work/kernel.diff" ||
  fail "libcgmkernel.so exports other symbols than the kernel operations:
$(sed 's/^/    /' "$work/kernel.diff")"
for lib in cgmfilter cgmkernel; do
  soname=$(objdump -p "$libdir/lib$lib.so" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = "lib$lib.so.1" ] || fail "lib$lib.so has SONAME '$soname', expected lib$lib.so.1"
done

# A staged install (DESTDIR) holds the same files, and its pkg-config files
# name the final prefix, not the staging folder.
run env DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/cgmfilter
listing() { (cd "$1" && find . ! -type d | sort); }
diff <(listing "$prefix") <(listing "$work/stage/opt/cgmfilter") >"$work/stage.diff" ||
  fail "a DESTDIR install differs from a prefix install:
$(sed 's/^/    /' "$work/stage.diff")"
grep -qx 'prefix=/opt/cgmfilter' "$(find "$work/stage" -name cgmfilter.pc -print -quit)" ||
  fail "the staged cgmfilter.pc does not name the prefix /opt/cgmfilter"

# ---- the example host against the installed files --------------------------

# A sanitizer build of the libraries checks leaks in the example host too,
# where the kernels' own suppressions (fontconfig's and cairo's caches, kept
# for the life of the process) are hidden with the rest of libcgmkernel.
export LSAN_OPTIONS=suppressions=$source/fuzz/lsan.supp:print_suppressions=0

example=$source/examples/drawing.cgm
# drawing.cgm's extent is 4:3; fitted into the default 400 x 400 box.
expected_info="$example: format 62, 400 x 300 pixels, 24 bits per pixel, 360000 bytes, compression None"

# Runs an example host build and checks what it printed and the picture.
check_example() {  # label, executable, ppm
  local label=$1 program=$2 ppm=$3 output
  output=$("$program" "$example" "$ppm" 2>&1) || { fail "$label: example_host failed: $output"; return; }
  [ "$(echo "$output" | head -1)" = "$expected_info" ] ||
    fail "$label: example_host printed
$(echo "$output" | sed 's/^/    /')
  expected first
    $expected_info"
  [ "$(head -c 15 "$ppm")" = "$(printf 'P6\n400 300\n255\n')" ] || fail "$label: $ppm is not a 400 x 300 PPM"
  [ "$(stat -c %s "$ppm")" = $((15 + 400 * 300 * 3)) ] || fail "$label: $ppm does not hold 300 rows"
  # A picture, not a blank page: several colours in its pixels.
  colours=$(tail -c +16 "$ppm" | od -An -v -tx1 -w3 | sort -u | head -3 | wc -l)
  [ "$colours" -ge 3 ] || fail "$label: $ppm holds a blank picture"
}

if run cmake -S "$source/examples/host" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
       -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
   run cmake --build "$work/with-cmake"; then
  check_example find_package "$work/with-cmake/example_host" "$work/with-cmake.ppm"
fi

export PKG_CONFIG_LIBDIR=$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
if run "$cc" $cflags -std=c11 -Wall -Wextra -Werror "$source/examples/host/example_host.c" \
       $(pkg-config --cflags --libs cgmfilter cgmkernel) -o "$work/example_host"; then
  LD_LIBRARY_PATH=$(pkg-config --variable=libdir cgmfilter) \
    check_example pkg-config "$work/example_host" "$work/with-pkg-config.ppm"
  cmp -s "$work/with-cmake.ppm" "$work/with-pkg-config.ppm" ||
    fail "the two example builds wrote different pictures"
fi

# ---- the installed cgmtool ---------------------------------------------------

version=$(grep -m1 '^CMAKE_PROJECT_VERSION:' "$build/CMakeCache.txt" | cut -d= -f2)
[ "$("$prefix/bin/cgmtool" --version)" = "cgmtool $version" ] || fail "cgmtool --version does not say $version"
if run "$prefix/bin/cgmtool" render "$example" -o "$work/drawing.png"; then
  [ "$(head -c 8 "$work/drawing.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "the installed cgmtool did not write a PNG"
fi

[ "$failures" -eq 0 ] && echo "installed package: complete"
[ "$failures" -eq 0 ]
