#!/usr/bin/env bash
# The conformance run by hand: builds conformance_run (native build) and scores
# every file of ../shared/conformance/webcgm-static, rendered by the filter into
# the size of its reference picture (aspect ratio kept, at the bottom left, as
# the suite draws them), against that picture (ink-overlap F1, as
# ../shared/tools/compare-images.py scores it). Prints a table (file, load
# result, score, threshold) and the mean score of each test family, worst first,
# and fails when a file falls below its threshold in tests/conformance/thresholds.txt.
#
#   scripts/conformance.sh                   the whole suite
#   scripts/conformance.sh CELARY TXTALN01   only the files whose names start so
#   scripts/conformance.sh --out DIR         also write DIR/NAME.png (the rendering) and
#                                            DIR/NAME-compare.png (reference | rendering |
#                                            ink in both black, only rendered red, only in
#                                            the reference blue)
#   scripts/conformance.sh --update          raise the thresholds to the scores less 0.02;
#                                            a threshold is never lowered
#   scripts/conformance.sh -j N              N files at a time (default 6)
#
# The test command runs the same check (ctest test 'conformance'), skipped where
# ../shared is absent.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
esac
# Pictures never go into ../shared, which is read-only.
for ((i = 1; i < $#; ++i)); do
  if [ "${!i}" = --out ]; then
    j=$((i + 1))
    out=$(realpath -m "${!j}")
    case "$out/" in
      "$(realpath -m ../shared)"/*) echo "conformance.sh: --out must lie outside ../shared" >&2; exit 2 ;;
    esac
  fi
done
scripts/install-deps.sh --native
cmake --preset native -DCGM_BUILD_TESTS=ON >/dev/null
cmake --build --preset native -j 6 --target conformance_run >/dev/null
exec build/native/tests/conformance_run --suite ../shared/conformance/webcgm-static \
  --thresholds tests/conformance/thresholds.txt "$@"
