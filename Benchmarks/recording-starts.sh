#!/usr/bin/env bash
# Recordings started one after another through the app's whole path in real time, beside busy
# loops: the simulated phone's two cameras (synthetic scenes under sensor grain) and microphone,
# the capture session, the data outputs that drop late frames, the capture screen's frame routing,
# the PiP mixer and MovieRecorder. The session runs a second first; then each recording is begun
# as a tap on the record button begins it (on the data output queue), runs --seconds, is ended by
# a second tap, saved into the photo library and decoded.
#
# The first frame after the tap only fixes the movie's timeline; every frame after it must be in
# the movie. Prints each start's line, then the frames lost at the start (between the timeline's
# first frame and the movie's first, dropped at any stage) beside the goal of 0 in every start,
# the frames missing elsewhere, and the frames MovieRecorder reported dropped beside all the
# frames missing from the movies (the two must be equal).
#
# Usage: bash Benchmarks/recording-starts.sh [--starts N] [--seconds S] [--busy-loops N] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

starts=20
seconds=2
busy_loops=6
build_dir=build-release
while [ $# -gt 0 ]; do
    case "$1" in
        --starts) starts="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --busy-loops) busy_loops="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

source Benchmarks/release-build.sh
build_benchmark "$build_dir" RecordingDriver
driver="$build_dir/Benchmarks/RecordingDriver"

work=$(mktemp -d)
source Benchmarks/busy-loops.sh
cleanup() {
    stop_busy_loops
    rm -rf "$work"
}
trap cleanup EXIT

echo "== Recording starts through the app's path: $starts starts of $seconds s, 1080 x 1920, 30 fps, $busy_loops busy loops beside"
echo "machine: $(nproc) CPUs; build: $build_dir ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build_dir/CMakeCache.txt")); load at start:$(uptime | sed 's/.*load average://')"
start_busy_loops "$busy_loops"

mkdir -p "$work/home"
status=0
"$driver" starts "$work/home" "$starts" "$seconds" >"$work/out" || status=$?
load_end=$(uptime | sed 's/.*load average://')
stop_busy_loops
if [ "$status" != 0 ]; then
    echo "the driver failed (exit status $status):" >&2
    cat "$work/out" >&2
    exit 1
fi

figure() {
    awk -v key="$1" '$1 == "result" && $2 == key {print $3; found = 1} END {if (!found) print "nan"}' "$work/out" | head -n 1
}

grep '^start ' "$work/out" || true
grep -v '^result \|^start \|^$' "$work/out" | sort | uniq -c | sed 's/^ */console (times): /' || true
count=$(figure starts) whole=$(figure starts_whole) lost_max=$(figure start_frames_lost_max)
lost_total=$(figure start_frames_lost_total) missing=$(figure frames_missing_total) reported=$(figure reported_dropped_total)
printf 'starts %s, whole from their first frame %s\n' "$count" "$whole"
printf 'frames lost at the start: max %s, total %s   goal 0 in every start   %s\n' "$lost_max" "$lost_total" \
    "$([ "$whole" = "$count" ] && echo met || echo MISSED)"
printf 'frames missing elsewhere: %s\n' "$(figure frames_missing_elsewhere_total)"
printf 'dropped: reported %s, missing from the movies %s   equal: %s\n' "$reported" "$missing" \
    "$([ "$reported" = "$missing" ] && echo met || echo MISSED)"
printf 'the tap held the data output queue at most %s ms\n' "$(figure tap_queue_ms_max)"
printf 'peak memory %s MB\n' "$(figure peak_rss_mb)"
echo "load at end:$load_end"
