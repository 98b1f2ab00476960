#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, leak checks) in build/fuzz and runs each of them on the seeds.
#
#   scripts/fuzz.sh --smoke          every target for 25 s, all at once (CI)
#   scripts/fuzz.sh --seconds 600    every target for 600 s, all at once
#   scripts/fuzz.sh --seconds 600 round_trip   one target (info, load_vector,
#                                    load_raster, round_trip, agreement, save, aci)
#   scripts/fuzz.sh --m32 --seconds 600   the 32-bit build (-m32), in build/fuzz32
#
# Seeds: for aci (application configuration files) examples/*.aci in
# build/fuzz/seeds-aci; for the others examples/*.cgm, tests/regressions/*.cgm,
# fuzz/seeds/*.cgm (a JPEG tile and a PNG tile, written by make_image_tiles; NUBS
# and NURBS curves, open and closed in a figure; a structure with a 200-point
# region, a 2 KB link and 20 attributes) and, where present,
# ../shared/corpus (with its peers/), copied into build/fuzz/seeds, and two
# examples compressed with gzip (one in two members). The
# corpus each target grows stays in build/fuzz/corpus/<target> between runs.
# Any crash, leak, timeout (3 s an input), use of more than 1 GB or sanitizer
# report fails the run; the input is kept
# as build/fuzz/artifacts/<target>-crash-... and the end of the log is shown.
# Keep a crasher as tests/regressions/<name>.cgm once its bug is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=600
m32=0
targets=(info load_vector load_raster round_trip agreement save aci)
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) seconds=25 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    --m32) m32=1 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) chosen+=("$1") ;;
  esac
  shift
done
[ ${#chosen[@]} -gt 0 ] && targets=("${chosen[@]}")

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz.sh: clang++-14 is missing (scripts/install-deps.sh installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi

build=$root/build/fuzz
bits=()
if [ "$m32" = 1 ]; then
  build=$root/build/fuzz32
  bits=(-DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32
        -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu)
  export PKG_CONFIG_LIBDIR=/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig
fi
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${bits[@]}" \
  -DCGM_SANITIZE=ON -DCGM_BUILD_FUZZERS=ON -DCGM_BUILD_TESTS=OFF -DCGM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$build/artifacts" "$build/logs"
for dir in "$root/examples" "$root/tests/regressions" "$root/fuzz/seeds" "$root/../shared/corpus" \
           "$root/../shared/corpus/peers"; do
  [ -d "$dir" ] || continue
  find "$dir" -maxdepth 1 -type f \( -iname '*.cgm' \) -exec cp -t "$seeds" {} +
done
# Gzip-compressed metafiles: one of a single member, one of two.
gzip -9 -n -c "$root/examples/shapes.cgm" >"$seeds/shapes-gzip.cgm"
half=$(($(stat -c %s "$root/examples/drawing.cgm") / 2))
{ head -c "$half" "$root/examples/drawing.cgm" | gzip -9 -n -c
  tail -c +"$((half + 1))" "$root/examples/drawing.cgm" | gzip -9 -n -c; } >"$seeds/drawing-two-members-gzip.cgm"
rm -rf "$seeds-aci"
mkdir -p "$seeds-aci"
cp -t "$seeds-aci" "$root"/examples/*.aci
echo "fuzz.sh: $(find "$seeds" -type f | wc -l) seed files; ${seconds}s per target: ${targets[*]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0
pids=()
for target in "${targets[@]}"; do
  exe=$build/fuzz/fuzz_$target
  [ -x "$exe" ] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
  mkdir -p "$build/corpus/$target"
  inputs=$seeds dictionary=$root/fuzz/cgm.dict
  [ "$target" = aci ] && inputs=$seeds-aci dictionary=$root/fuzz/aci.dict
  "$exe" "$build/corpus/$target" "$inputs" -dict="$dictionary" \
    -max_total_time="$seconds" -timeout=3 -rss_limit_mb=1024 -max_len=40000 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || true)
    echo "fuzz.sh: $target: ${runs:-?} inputs, no failure"
  else
    failed=1
    echo "fuzz.sh: $target FAILED; log $build/logs/$target.log:" >&2
    tail -n 40 "$build/logs/$target.log" >&2
  fi
done
if [ "$failed" != 0 ]; then
  echo "fuzz.sh: failing inputs are in $build/artifacts" >&2
  exit 1
fi
echo "fuzz.sh: all targets passed"
