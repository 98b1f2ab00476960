#!/usr/bin/env bash
# Builds the benchmarks in a Release build (build/bench) and runs them all,
# printing the table: load, save and render, each beside its baselines.
# Arguments go to the benchmark program, e.g. --benchmark_filter=Save.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --native
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCGM_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)" --target cgm_bench
build/bench/bench/cgm_bench "$@"
