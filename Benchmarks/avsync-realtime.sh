#!/usr/bin/env bash
# How well the sound keeps to the picture when the machine is busy: N shell loops spin beside a
# real-time recording of the strobe and the clicker (duvik-record --flash-click: the simulated
# phone's cameras film a strobe and its microphone hears a clicker firing at the same instants,
# once a second) through the application's path, at 1080 x 1920 and 30 frames per second, in a
# sandbox of its own. duvik-avsync then decodes the movie and puts each click beside its flash.
#
# Prints the mean click-to-flash offset (goal within +-21 ms), the drift between the first and the
# last minute (goal under 33 ms), the largest offset and the pairs more than a frame apart, the
# flashes and clicks found (a flash whose frame was dropped at any stage is not in the movie, and
# its click is left unpaired), the frames dropped as duvik-record reports them, and the load
# average. A goal missed is said, not fatal: the script fails only when the recording or the
# measurement does.
#
# Usage: bash Benchmarks/avsync-realtime.sh [--minutes N] [--busy-loops N] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=10
busy_loops=6
build_dir=build-release
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) minutes="$2"; shift 2 ;;
        --busy-loops) busy_loops="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done
if ! [[ "$busy_loops" =~ ^[0-9]+$ ]]; then
    echo "--busy-loops $busy_loops: not a whole number" >&2
    exit 2
fi
seconds=$(awk -v m="$minutes" 'BEGIN {if (m + 0 > 0 && m * 60 <= 3600) printf "%g", m * 60}')
if [ -z "$seconds" ]; then
    echo "--minutes $minutes: not a number of minutes above 0 and up to 60" >&2
    exit 2
fi

source Benchmarks/release-build.sh
build_benchmark "$build_dir" duvik-record duvik-avsync

work=$(mktemp -d)
source Benchmarks/busy-loops.sh
trap 'stop_busy_loops; rm -rf "$work"' EXIT

load() { uptime | sed 's/.*load average: *//'; }

echo "== A/V sync in real time: strobe and clicker, 1080 x 1920, 30 fps, $seconds s, $busy_loops busy loops beside"
echo "machine: $(nproc) CPUs; build: $build_dir ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build_dir/CMakeCache.txt")); load average at start: $(load)"
start_busy_loops "$busy_loops"

status=0
"$build_dir/Tools/duvik-record" --flash-click --seconds "$seconds" --home "$work/home" --output "$work/avsync.mov" >"$work/record" 2>&1 || status=$?
# Taken before the loops stop: what the recording ran beside.
load_during=$(load)
stop_busy_loops
if [ "$status" != 0 ]; then
    echo "the recording failed (duvik-record exit status $status):" >&2
    cat "$work/record" >&2
    exit 1
fi
recorded=$(tail -n 1 "$work/record")

status=0
"$build_dir/Tools/duvik-avsync" "$work/avsync.mov" >"$work/probe" 2>&1 || status=$?
if [ "$status" != 0 ]; then
    echo "the measurement failed (duvik-avsync exit status $status):" >&2
    tail -n 5 "$work/probe" >&2
    exit 1
fi

# duvik-avsync's summary: "flashes F, clicks C, paired P (V video frames, S s of sound)" and
# "mean offset M ms, largest L ms, drift (last minute less first) D ms".
found=$(grep '^flashes ' "$work/probe")
summary=$(grep '^mean offset ' "$work/probe")
flashes=$(awk '{print $2 + 0}' <<<"$found")
clicks=$(awk '{print $4 + 0}' <<<"$found")
paired=$(awk '{print $6 + 0}' <<<"$found")
movie_frames=$(sed -n 's/.*(\([0-9]*\) video frames,.*/\1/p' <<<"$found")
mean=$(awk '{print $3}' <<<"$summary")
largest=$(awk '{print $6}' <<<"$summary")
drift=$(awk '{print $13}' <<<"$summary")
# Pairs further apart than a frame (33.3 ms): a flash on the wrong frame, not coding jitter.
off_by_frames=$(awk '/^click [0-9]+:/ {v = $(NF - 1) + 0; if (v > 33.4 || v < -33.4) n++} END {print n + 0}' "$work/probe")
dropped=$(sed -n 's/.*(dropped \([0-9]*\) of \([0-9]*\) video frames).*/\1 of \2/p' <<<"$recorded")

# verdict VALUE LIMIT: whether |VALUE| stays within LIMIT (inclusive unless "under").
verdict() {
    awk -v v="$1" -v limit="$2" -v strict="${3:-}" 'BEGIN {a = v < 0 ? -v : v; ok = strict ? a < limit : a <= limit; print ok ? "goal met" : "goal missed"}'
}

grep -v '^Recorded ' "$work/record" | sort | uniq -c | sed 's/^ */console (times): /' || true
printf 'mean click-to-flash offset %s ms   goal within +-21 ms   %s\n' "$mean" "$(verdict "$mean" 21)"
short=""
if awk -v s="$seconds" 'BEGIN {exit !(s <= 120)}'; then
    short=" (the two minutes overlap in a recording of $seconds s)"
fi
printf 'drift, last minute less first %s ms   goal under 33 ms   %s%s\n' "$drift" "$(verdict "$drift" 33 under)" "$short"
printf 'largest offset %s ms; pairs more than a frame apart %s\n' "$largest" "$off_by_frames"
printf 'flashes %s, clicks %s found (one of each a second), paired %s; clicks without their flash %s\n' "$flashes" "$clicks" "$paired" "$((clicks - paired))"
printf 'frames dropped %s, %s frames in the movie (duvik-record: %s)\n' "${dropped:-unknown}" "$movie_frames" "$recorded"
echo "load average during the recording: $load_during; at end: $(load)"
