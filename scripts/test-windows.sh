#!/usr/bin/env bash
# The check of the 32-bit Windows build, run under Wine against a native build.
#
#   scripts/test-windows.sh NATIVE_BUILD_DIR [WIN32_BUILD_DIR]
#   scripts/test-windows.sh --tables DLL_DIR
#
# With --tables only step 2 runs, on the DLLs in DLL_DIR (an unpacked zip).
#
# 1. Builds the win32 preset (WIN32_BUILD_DIR, by default build/win32) and the
#    native test host (target cgmhost in NATIVE_BUILD_DIR, configured there
#    first if it is not yet).
# 2. Reads cgmfilter.dll's tables: DllMain, fltInfo, fltLoad and fltSave
#    exported by name at ordinals 1, 100, 101 and 102 and nothing else; every
#    raster and vector kernel operation imported by ordinal, without a name;
#    lstrcpyA and lstrlenA from KERNEL32 and CopyRect from USER32; no compiler
#    runtime DLL. The kernel DLLs export their operations at the same ordinals
#    and need no runtime DLL either.
# 3. Runs cgmhost.exe once under Wine and cgmhost natively over the examples,
#    the corpus, examples/drawing.cgm compressed with gzip (which must load as
#    the plain file does), a metafile of a JPEG and a PNG tile (made by the
#    native make_image_tiles: the DLL's own libjpeg and libpng must draw them,
#    the same pieces in the same colours as the native build) and two
#    metafiles the host builds from vectors. Each host
#    judges its own checks and exits non-zero on a failed one: either side's
#    failures fail this check. Then the reports must be equal, the saved
#    metafiles equal byte for byte, and the pictures delivered row by row
#    alike (GDI does not anti-alias, cairo does).
#
# Prints every failure and exits non-zero when there was one.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ "$1" = --tables ] && [ $# -ne 2 ]; }; then
  echo "usage: $0 NATIVE_BUILD_DIR [WIN32_BUILD_DIR] | --tables DLL_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
tables_only=
if [ "$1" = --tables ]; then
  tables_only=1
  win=$(cd "$2" && pwd) || exit 2
else
  native=$1
  win=${2:-$root/build/win32}
fi
objdump=i686-w64-mingw32-objdump

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tools=("$objdump")
[ -n "$tables_only" ] || tools+=(wine wineserver)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "test-windows: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

# ---- build (not with --tables) ---------------------------------------------

if [ -z "$tables_only" ]; then

if [ ! -f "$win/CMakeCache.txt" ]; then
  if [ "$win" = "$root/build/win32" ]; then
    (cd "$root" && cmake --preset win32 >/dev/null) || { echo "test-windows: configuring win32 failed" >&2; exit 1; }
  else
    cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { echo "test-windows: configuring $win failed" >&2; exit 1; }
  fi
fi
win=$(cd "$win" && pwd)
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
    { echo "test-windows: configuring the native build in $native failed" >&2; exit 1; }
fi
native=$(cd "$native" && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
cmake --build "$win" -j "$jobs" >/dev/null 2>&1 || {
  cmake --build "$win" 2>&1 | grep -E "error|Error" | head -20
  echo "test-windows: building the win32 preset failed" >&2
  exit 1
}
cmake --build "$native" --target cgmhost make_image_tiles -j "$jobs" >/dev/null 2>&1 || {
  echo "test-windows: building cgmhost and make_image_tiles in $native failed" >&2
  exit 1
}
make_image_tiles=$(find "$native" -name make_image_tiles -type f -perm -u+x | head -1)
native_host=$(find "$native" -name cgmhost -type f -perm -u+x | head -1)
[ -n "$native_host" ] || { echo "test-windows: no cgmhost in $native" >&2; exit 1; }
fi

# ---- export and import tables --------------------------------------------

raster_ops="rkAccessBitmap:100 rkAllocBitmap:101 rkBeginRender:117 rkEndRender:120 rkRenderSetup:123
  rkFreeBitmap:125 rkGetRow:129 rkInitBitmap:134 rkReleaseAccess:141 rkAlloc:174 rkFree:179 rkClose:188
  rkOpen:189 rkRead:190 rkSeek:191 rkWrite:192"
vector_ops="vkInit:100 vkFree:101 vkCopy:102 vkRender:110 vkRenderSetup:112 vkGetItem:204 vkCopyPoint:222
  vkAdjustSize:238 vkAddPen:239 vkAddFont:240 vkAddBrush:241 vkAddLine:242 vkAddText:243
  vkAddPolygon:244 vkAddEllipse:245 vkFinalize:247"

# "ORDINAL NAME" for every named export of a DLL, sorted.
exports_of() {
  "$objdump" -p "$1" | awk '
    /Ordinal Base/ { base = $NF }
    /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    names && /^[[:space:]]*\[/ { gsub(/[][]/, " "); print $1 + base, $2; next }
    names { names = 0 }' | sort -n
}

# "DLL ORDINAL NAME" for every import of a DLL (DLL in lower case, NAME <none>
# for an import by ordinal).
imports_of() {
  "$objdump" -p "$1" | awk '
    /DLL Name:/ { dll = tolower($3); next }
    dll && /^[[:space:]]*vma:/ { next }
    dll && NF == 3 { print dll, $2, $3; next }
    dll && NF == 0 { dll = "" }'
}

expected_exports() {
  for entry in $1; do echo "${entry#*:} ${entry%%:*}"; done | sort -n
}

check_exports() {  # DLL, expected "name:ordinal" list
  local dll=$1 got want
  got=$(exports_of "$win/$dll")
  want=$(expected_exports "$2")
  [ "$got" = "$want" ] || fail "$dll exports differ from the host's ordinals:
$(diff <(echo "$want") <(echo "$got") | sed 's/^/    /')"
}

check_exports cgmfilter.dll "DllMain:1 fltInfo:100 fltLoad:101 fltSave:102"
# The raster kernel also exports the surface the vector kernel draws on.
check_exports rasterkernel.dll "$raster_ops rkCurrentSurface:300"
check_exports vectorkernel.dll "$vector_ops"

filter_imports=$(imports_of "$win/cgmfilter.dll")
for pair in "rasterkernel.dll:$raster_ops" "vectorkernel.dll:$vector_ops"; do
  kernel=${pair%%:*}
  ops=${pair#*:}
  named=$(echo "$filter_imports" | awk -v dll="$kernel" '$1 == dll && $3 != "<none>"')
  [ -z "$named" ] || fail "cgmfilter.dll imports from $kernel by name:
$(echo "$named" | sed 's/^/    /')"
  got=$(echo "$filter_imports" | awk -v dll="$kernel" '$1 == dll { print $2 }' | sort -n | tr '\n' ' ')
  want=$(for entry in $ops; do echo "${entry#*:}"; done | sort -n | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "cgmfilter.dll imports ordinals [$got] from $kernel, expected [$want]"
done
for need in "kernel32.dll lstrcpyA" "kernel32.dll lstrlenA" "user32.dll CopyRect"; do
  echo "$filter_imports" | awk -v dll="${need% *}" -v name="${need#* }" '$1 == dll && $3 == name { found = 1 }
    END { exit !found }' || fail "cgmfilter.dll does not import ${need#* } from ${need% *}"
done
for dll in cgmfilter.dll rasterkernel.dll vectorkernel.dll cgmhost.exe; do
  [ -n "$tables_only" ] && [ "$dll" = cgmhost.exe ] && continue
  runtime=$(imports_of "$win/$dll" | awk '$1 ~ /^(libgcc|libstdc|libwinpthread)/ { print $1 }' | sort -u)
  [ -z "$runtime" ] || fail "$dll needs runtime DLLs: $runtime"
done

if [ -n "$tables_only" ]; then
  echo "test-windows: export and import tables of $win; $failures failure(s)"
  [ "$failures" -eq 0 ]
  exit
fi

# ---- one Wine run against one native run ---------------------------------

inputs=()
for dir in "$root/examples" "$root/../shared/corpus" "$root/../shared/corpus/peers"; do
  [ -d "$dir" ] || continue
  while IFS= read -r file; do inputs+=("$file"); done < <(find "$dir" -maxdepth 1 -type f -iname '*.cgm' | sort)
done

out=$win/windows-check
rm -rf "$out"
mkdir -p "$out/native" "$out/wine"

# A gzip-compressed metafile: the example drawing, which it must load as.
gzip_input=$out/drawing-gzip.cgm
gzip -9 -n -c "$root/examples/drawing.cgm" >"$gzip_input" || fail "cannot compress examples/drawing.cgm"
inputs+=("$gzip_input")
# A JPEG and a PNG tile, decoded by the libraries linked into each side.
tiles_input=$out/image-tiles.cgm
"$make_image_tiles" "$tiles_input" || fail "make_image_tiles could not write $tiles_input"
inputs+=("$tiles_input")

# A sanitizer build of the host reports on its own exit code; leaks are the
# native tests' business, not this comparison's.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  "$native_host" run "$out/native" "${inputs[@]}" 2>"$out/native/faults.txt" ||
  fail "native cgmhost failed its checks:
$(sed 's/^/    /' "$out/native/faults.txt")"

export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Windows has Times New Roman and Courier New; this prefix has their metric
# twins, which Wine finds for Arial by itself but not for these two.
for twin in "Times New Roman:Liberation Serif" "Courier New:Liberation Mono"; do
  timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${twin%%:*}" /t REG_SZ \
    /d "${twin#*:}" /f >/dev/null 2>&1 || fail "cannot set the Wine font replacement for ${twin%%:*}"
done
timeout 120 wine "$win/cgmhost.exe" run "$out/wine" "${inputs[@]}" >"$out/wine/console.txt" 2>&1 ||
  fail "cgmhost.exe under Wine failed its checks:
$(grep -v '^wine: ' "$out/wine/console.txt" | sed 's/^/    /')"
wineserver -w

if ! cmp -s "$out/native/report.txt" "$out/wine/report.txt"; then
  fail "the reports differ (native against Wine):
$(diff "$out/native/report.txt" "$out/wine/report.txt" | head -40 | sed 's/^/    /')"
fi
grep -q "^raster: result=1 " "$out/native/report.txt" || fail "no raster load succeeded"

# The report's lines for the file named NAME (its key without the position).
section_of() {
  awk -v name="$2" '/^== / { keep = substr($2, index($2, "-") + 1) == name; next } keep' "$1"
}
# (grep reads its input to the end: with -q it could stop awk with SIGPIPE, failing the pipe.)
section_of "$out/wine/report.txt" drawing-gzip.cgm | grep "^vector: result=1" >/dev/null ||
  fail "the DLL did not load the gzip-compressed drawing"
[ "$(section_of "$out/wine/report.txt" drawing-gzip.cgm)" = "$(section_of "$out/wine/report.txt" drawing.cgm)" ] ||
  fail "the gzip-compressed drawing loads otherwise than examples/drawing.cgm:
$(diff <(section_of "$out/wine/report.txt" drawing.cgm) <(section_of "$out/wine/report.txt" drawing-gzip.cgm) |
    head -20 | sed 's/^/    /')"
# Both tiles drawn: 24 x 16 pieces of the checkered PNG alone, the JPEG's runs beside them.
tile_objects=$(section_of "$out/wine/report.txt" image-tiles.cgm |
  awk -F 'objects=' '/counts: objects=/ && !found { split($2, count, " "); found = count[1] } END { print found + 0 }')
[ "${tile_objects:-0}" -gt 384 ] ||
  fail "the DLL did not draw the JPEG and PNG tiles (objects: ${tile_objects:-none})"
grep -q "^save: result=1" "$out/native/report.txt" || fail "no save succeeded"

listing() { (cd "$1" && ls -1 | grep -E '\.(cgm|ppm)$'); }
[ "$(listing "$out/native")" = "$(listing "$out/wine")" ] ||
  fail "the two runs wrote different files:
$(diff <(listing "$out/native") <(listing "$out/wine") | sed 's/^/    /')"

saved=0 pictures=0
for file in "$out/native"/*.cgm; do
  name=$(basename "$file")
  [ -f "$out/wine/$name" ] || continue
  cmp -s "$file" "$out/wine/$name" || fail "$name: saved bytes differ ($(cmp "$file" "$out/wine/$name" 2>&1))"
  saved=$((saved + 1))
done
for file in "$out/native"/*.ppm; do
  name=$(basename "$file")
  [ -f "$out/wine/$name" ] || continue
  verdict=$("$native_host" compare "$file" "$out/wine/$name") || fail "$name: pictures differ: $verdict"
  pictures=$((pictures + 1))
done

echo "test-windows: ${#inputs[@]} metafiles, $saved saved files and $pictures pictures compared; $failures failure(s)"
[ "$failures" -eq 0 ]
