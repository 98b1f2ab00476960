#!/usr/bin/env bash
# Builds cgmtool and renders a bundled example to drawing.png (or to the file named).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --native
# A build folder of its own, so that the test command's builds keep their settings.
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DCGM_BUILD_TESTS=OFF -DCGM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/demo -j "$(nproc)" --target cgmtool
out=${1:-drawing.png}
build/demo/tools/cgmtool info examples/drawing.cgm
build/demo/tools/cgmtool render examples/drawing.cgm -o "$out"
echo "wrote $out"
