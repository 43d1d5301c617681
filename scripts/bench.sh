#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them. Extra arguments go to every benchmark
# program, e.g. --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUVIK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release
for program in build-release/Benchmarks/*Benchmark; do
    echo "== $(basename "$program")"
    "$program" "$@"
done
