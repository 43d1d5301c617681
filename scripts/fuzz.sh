#!/usr/bin/env bash
# Fuzzes every file loader a user can feed (the programs in Fuzz/), one after another, each for
# the given seconds (default 300), and prints per target its executions and whether it found a
# fault. Not part of CI: a fuzzing run takes minutes per target.
#
#     scripts/fuzz.sh [seconds-per-target] [target...]
#
# Builds with clang, libFuzzer, AddressSanitizer and UBSan into build-fuzz/ (installing clang and
# its libFuzzer from Debian when missing). Each target starts from its committed seeds in
# Fuzz/corpus/<target>/ and keeps what it learns in build-fuzz/corpus/<target>/; a fault leaves
# its input as build-fuzz/artifacts/<target>/crash-*, and the run's log is
# build-fuzz/logs/<target>.log. Reproduce a fault with build-fuzz/Fuzz/fuzz-<target> <file>. Exits 1
# when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(thumbnail user_defaults privacy_store device_profile storyboard movie_camera photo_library host_script)
fi

bash scripts/install-deps.sh
missing=()
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDUVIK_FUZZ=ON -DDUVIK_BUILD_TESTS=OFF -DDUVIK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz-}"

faults=0
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$target"
    artifacts="build-fuzz/artifacts/$target"
    log="build-fuzz/logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1)
    [ -f "Fuzz/dict/$target.dict" ] && options+=(-dict="Fuzz/dict/$target.dict")
    status=0
    # The target's scratch files go to a folder of the run's own: libFuzzer ends a timed run
    # without the program's own clean-up.
    scratch="build-fuzz/tmp/$target"
    rm -rf "$scratch" && mkdir -p "$scratch"
    TMPDIR="$PWD/$scratch" "build-fuzz/Fuzz/fuzz-$target" "${options[@]}" "$corpus" "Fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    rm -rf "$scratch"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#' || true)
    if [ "$status" -eq 0 ]; then
        echo "$target: ${runs:-?} executions, no fault"
    else
        faults=1
        echo "$target: ${runs:-?} executions, FAULT (exit $status): $(ls "$artifacts" | tail -n 1); see $log"
    fi
done
exit $faults
