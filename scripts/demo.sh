#!/usr/bin/env bash
# Builds cgmtool and runs it on a bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --native
cmake --preset native -DCGM_BUILD_TESTS=OFF -DCGM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset native -j "$(nproc)" --target cgmtool
build/native/tools/cgmtool info examples/drawing.cgm
