#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them. Extra arguments go to every benchmark
# program, e.g. --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#   bash scripts/bench.sh --build-only   builds build-release/ (what every benchmark script runs)
#                                        and runs nothing: CI's proof that it compiles
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
if [ "${1:-}" = "--build-only" ]; then
    build_only=1
    shift
fi

bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUVIK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release
[ "$build_only" = 0 ] || exit 0
for program in build-release/Benchmarks/*Benchmark; do
    echo "== $(basename "$program")"
    "$program" "$@"
done
