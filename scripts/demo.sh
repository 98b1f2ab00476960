#!/usr/bin/env bash
# Builds cgmtool and renders a bundled example to drawing.png (or to the file named).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --native
cmake --preset native -DCGM_BUILD_TESTS=OFF -DCGM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset native -j "$(nproc)" --target cgmtool
out=${1:-drawing.png}
build/native/tools/cgmtool info examples/drawing.cgm
build/native/tools/cgmtool render examples/drawing.cgm -o "$out"
echo "wrote $out"
