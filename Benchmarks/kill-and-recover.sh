#!/usr/bin/env bash
# Kills a recording at random moments and recovers it, as a crash and the next start would: each
# run records 1080 x 1920 at 30 frames per second through MovieRecorder in a fresh sandbox, is
# killed with SIGKILL after a random 1 to 10 s of media, then RecordingRecovery moves the movie into
# the photo library, where it is decoded whole. Prints each run, then the movies recovered and the
# seconds lost (media appended before the kill minus the recovered movie's end): max and mean,
# beside their goals. With --busy-loops N, N shell loops spin beside the recordings for the whole
# run, to starve them of CPU as a loaded machine would.
#
# Usage: bash Benchmarks/kill-and-recover.sh [--runs N] [--seed N] [--busy-loops N] [--build-dir DIR]
# (--build-dir: an already configured build folder to use instead of the optimised build-release/)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20
seed=""
busy_loops=0
build_dir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --busy-loops) busy_loops="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

if [ -z "$build_dir" ]; then
    build_dir=build-release
    bash scripts/install-deps.sh
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUVIK_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" --target KillRecoveryDriver

output=$(mktemp)
source Benchmarks/busy-loops.sh
cleanup() {
    stop_busy_loops
    rm -f "$output"
}
trap cleanup EXIT
start_busy_loops "$busy_loops"
echo "$busy_loops busy loops beside; load at start:$(uptime | sed 's/.*load average://')"
status=0
"$build_dir"/Benchmarks/KillRecoveryDriver runs "$runs" 1 10 $seed | tee "$output" || status=$?
echo "load at end:$(uptime | sed 's/.*load average://')"

awk '
    /^result runs / { runs = $3 }
    /^result recovered / { recovered = $3 }
    /^result lost_max_seconds / { max = $3 }
    /^result lost_mean_seconds / { mean = $3 }
    /^result sound_lost_max_seconds / { soundMax = $3 }
    /^result sound_lost_mean_seconds / { soundMean = $3 }
    /^result header_vs_decoded_max_seconds / { header = $3 }
    END {
        printf "\nmovies recovered              %d of %d (goal: all)\n", recovered, runs
        printf "seconds lost, picture: max    %.3f (goal <= 0.5 s at any load), mean %.3f\n", max, mean
        printf "seconds lost, sound: max      %.3f (goal <= 0.5 s at any load), mean %.3f\n", soundMax, soundMean
        printf "header vs decoded             %.3f s at most (goal: within a frame, 0.033 s)\n", header
    }' "$output"
exit $status
