#!/usr/bin/env bash
# Installs what is missing, builds Duvik and runs every test.
#   bash scripts/test.sh                          normal build (build/)
#   DUVIK_SANITIZE=address bash scripts/test.sh   AddressSanitizer + UBSan (build-address/)
#   DUVIK_SANITIZE=thread bash scripts/test.sh    ThreadSanitizer (build-thread/)
# Extra arguments go to ctest, e.g. -R Mixer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

sanitize="${DUVIK_SANITIZE:-}"
build_dir="build${sanitize:+-$sanitize}"
build_type=RelWithDebInfo
[ -n "$sanitize" ] && build_type=Debug

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DDUVIK_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir"

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1 halt_on_error=1}"
ctest --test-dir "$build_dir" --output-on-failure -j2 "$@"
