#!/usr/bin/env bash
# Checks the layout of the sources, builds everything and runs every test:
# the native, sanitizer and 32-bit builds, the Windows DLL under Wine, and a
# short fuzzing run. After the native tests, the pictures and converted files
# are compared with those of the baseline tree (scripts/compare-outputs.sh),
# and a headless browser's pictures of the SVGs with the PNGs
# (tests/browser/browser_test.py).
# Installs what is missing first (as root; otherwise names the packages).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

# Every C++ file as clang-format lays it out (.clang-format).
echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# A test skips only where the files of ../shared (the corpus, the conformance
# suite) are absent; with ../shared present, a skip is a failure.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for preset in native asan x86; do
  echo "== $preset"
  cmake --preset "$preset" -DCGM_BUILD_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --no-tests=error | tee "$log"
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  if [ -d ../shared ]; then
    echo "== $preset: $skipped test(s) skipped"
    [ "$skipped" -eq 0 ] || { echo "test: tests skipped although ../shared is present" >&2; exit 1; }
  else
    echo "== $preset: $skipped test(s) skipped: ../shared is absent"
  fi
  if [ "$preset" = native ]; then
    echo "== outputs"
    scripts/compare-outputs.sh build/native
    echo "== browser"
    python3 tests/browser/browser_test.py build/native
  fi
done

if [ -x scripts/test-windows.sh ]; then
  echo "== win32"
  scripts/test-windows.sh build/native
fi
if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz"
  scripts/fuzz.sh --smoke
fi
echo "all tests passed"
