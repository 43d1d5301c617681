#!/usr/bin/env bash
# Duvik records in real time through its whole path, at 1080 x 1920 and 30 frames per second: the
# simulated phone's two cameras (drawn worlds under sensor grain, so the encoder works as hard
# as on a camera's pictures) and microphone, the capture session, the data outputs that drop late
# frames, the capture screen's frame routing, the PiP mixer and MovieRecorder, into an H.264 + AAC
# movie that is then decoded.
#
# Prints the frames of the recording, the frames MovieRecorder reported dropped (at any stage: a
# data output's late drop, a camera that fell behind, the writer not ready) beside the frames
# missing from the decoded movie (the two must be equal), the sound's length beside the
# recording's (within 50 ms), the longest gap between two pictures of the movie (within 100 ms:
# frames dropped under load must go evenly, not in a stall), the CPU time per second, the peak
# memory and the memory at each minute.
#
# With --busy-loops N, N shell loops spin beside the recording for its whole length, to starve it
# of CPU: frames may go, but each is counted, and no sound may go.
#
# Usage: bash Benchmarks/realtime-recording.sh [--seconds N] [--busy-loops N] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
busy_loops=0
build_dir=build-release
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --busy-loops) busy_loops="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

echo "== Real-time recording through the app's path: 1080 x 1920, 30 fps, $seconds s, $busy_loops busy loops beside"
echo "machine: $(nproc) CPUs; build: $build_dir ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build_dir/CMakeCache.txt")); load at start:$(uptime | sed 's/.*load average://')"
start_busy_loops "$busy_loops"

mkdir -p "$work/home"
status=0
"$driver" realtime "$work/home" "$seconds" >"$work/out" || status=$?
stop_busy_loops
if [ "$status" != 0 ]; then
    echo "the driver failed (exit status $status):" >&2
    cat "$work/out" >&2
    exit 1
fi

figure() {
    awk -v key="$1" '$1 == "result" && $2 == key {print $3; found = 1} END {if (!found) print "nan"}' "$work/out" | head -n 1
}
verdict() {
    awk -v v="$1" -v op="$2" -v limit="$3" 'BEGIN {ok = (op == "<=") ? v <= limit : v >= limit; print ok ? "met" : "MISSED"}'
}

frames=$(figure frames) reported=$(figure frames_reported_dropped) missing=$(figure frames_missing)
movie_seconds=$(figure movie_seconds) audio_seconds=$(figure movie_audio_seconds)
sound_gap=$(awk -v a="$audio_seconds" -v m="$movie_seconds" 'BEGIN {d = a - m; printf "%.3f", d < 0 ? -d : d}')
peak=$(figure peak_rss_mb)
grep -v '^result ' "$work/out" | sort | uniq -c | sed 's/^ */console (times): /' || true
printf 'frames of the recording %s (after the first, which starts the timeline), in the movie %s\n' "$frames" "$(figure movie_video_frames)"
printf 'dropped: reported %s, missing from the movie %s   equal: %s   goal 0 dropped: %s\n' "$reported" "$missing" \
    "$([ "$reported" = "$missing" ] && echo met || echo MISSED)" "$(verdict "$missing" "<=" 0)"
gap=$(figure longest_gap_ms)
printf 'longest gap between two pictures of the movie %.0f ms   goal <= 100 (frames dropped evenly, 33 when none is)   %s\n' "$gap" "$(verdict "$gap" "<=" 100)"
printf 'dropped by stage: capture (camera, data output) %s, routing %s, mixer %s, writer %s\n' \
    "$(figure frames_dropped_capture)" "$(figure frames_dropped_routing)" "$(figure frames_dropped_mixer)" "$(figure frames_dropped_writer)"
printf 'sound %s s for a recording of %s s: off by %s s   goal <= 0.05   %s\n' "$audio_seconds" "$movie_seconds" "$sound_gap" "$(verdict "$sound_gap" "<=" 0.05)"
printf 'CPU %.2f s per second of recording; finishing took %.2f s\n' "$(figure cpu_seconds_per_second)" "$(figure finish_seconds)"
printf 'peak memory %s MB   goal <= 250   %s\n' "$peak" "$(verdict "$peak" "<=" 250)"
minutes=$(grep -c '^result rss_mb_minute_' "$work/out" || true)
if [ "$minutes" -gt 0 ]; then
    printf 'memory at minute 1 %s MB, at minute %s %s MB\n' "$(figure rss_mb_minute_1)" "$minutes" "$(figure "rss_mb_minute_$minutes")"
fi
echo "load at end:$(uptime | sed 's/.*load average://')"
