#!/usr/bin/env bash
# The whole application as a user runs it records 1080 x 1920 at 30 frames per second with its
# desktop window open: `duvik`'s application main and delegate, the window drawing the capture
# screen paced at 60 frames per second (SDL's offscreen video driver, so no screen is needed, on the real
# clock), the capture screen's session, a recording started and stopped by taps on the record
# button, the movie saved into the sandbox's photo library and then decoded.
#
# Prints the frames of the recording, the frames dropped as the stages reported them (a data
# output's late drop, a camera that fell behind, routing, the mixer, the writer not ready) beside
# the frames missing from the decoded movie (against the recording's count and as gaps at 30 a
# second between its first and last frame), the frames the window drew and presented beside the
# cameras' 30 a second (it skips a frame in which nothing it shows changed, so a still screen
# draws none), the display link's ticks beside 60 a second (the frame periods the window kept,
# drawn or not), the CPU time per second of the whole process (while recording, and over the
# whole run with start-up and saving), by thread while recording with the simulated sensors'
# threads apart from the application's, and the peak memory, beside their goals (0 dropped, every
# camera frame drawn: 30 a second, 60 ticks a second, the application's threads at most half a
# core).
#
# The phone's own cameras film their drawn worlds under sensor grain, which costs the encoder what
# a camera's pictures do. With --camera FILE a movie plays as both cameras instead (duvik --camera);
# --camera-clip makes one first: 10 s of 1920 x 1080 H.264 at 30 fps with grain in every picture,
# which costs what a camera's movie costs to decode. With --busy-loops N, N shell loops spin beside
# the run to starve it of CPU: frames may go, but each one is counted.
#
# The recording runs at the libx264 preset the writer chose for this machine (its tap waits for
# the measurement); --fastest-encoder holds it to ultrafast, the preset the half-core goal for the
# application's own threads is set at.
#
# Usage: bash Benchmarks/app-recording.sh [--seconds N] [--camera FILE | --camera-clip] [--busy-loops N]
#        [--fastest-encoder] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
build_dir=build-release
camera=
camera_clip=0
busy_loops=0
driver_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --camera) camera="$2"; shift 2 ;;
        --camera-clip) camera_clip=1; shift ;;
        --busy-loops) busy_loops="$2"; shift 2 ;;
        --fastest-encoder) driver_options=(--fastest-encoder); shift ;;
        -h|--help) sed -n '2,31p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

source Benchmarks/release-build.sh
build_benchmark "$build_dir" AppRecordingDriver RecordingDriver

work=$(mktemp -d)
source Benchmarks/busy-loops.sh
cleanup() {
    stop_busy_loops
    rm -rf "$work"
}
trap cleanup EXIT

duvik_arguments=()
if [ "$camera_clip" = 1 ]; then
    bash scripts/install-deps.sh --yardsticks # the clip is made by the ffmpeg command line
    camera="$work/camera-clip.mov"
    ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30,noise=alls=24:allf=t" -t 10 \
        -c:v libx264 -preset veryfast -b:v 12M -g 30 -pix_fmt yuv420p "$camera"
fi
if [ -n "$camera" ]; then
    duvik_arguments=(-- --camera "$camera")
fi

echo "== The whole application recording 1080 x 1920 at 30 fps with its window drawing at 60 fps: $seconds s, cameras: ${camera:-the simulated drawn worlds}, $busy_loops busy loops beside"
echo "machine: $(nproc) CPUs; build: $build_dir ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build_dir/CMakeCache.txt")); load at start:$(uptime | sed 's/.*load average://')"

mkdir -p "$work/home"
start_busy_loops "$busy_loops"
status=0
"$build_dir/Benchmarks/AppRecordingDriver" "${driver_options[@]}" "$work/home" "$seconds" "${duvik_arguments[@]}" >"$work/out" 2>"$work/err" || status=$?
stop_busy_loops
if [ "$status" != 0 ]; then
    echo "the driver failed (exit status $status):" >&2
    cat "$work/out" "$work/err" >&2
    exit 1
fi
movie=$(awk '$1 == "result" && $2 == "movie" {print $3}' "$work/out")
"$build_dir/Benchmarks/RecordingDriver" probe "$work/home" "$movie" >>"$work/out"

figure() {
    awk -v key="$1" '$1 == "result" && $2 == key {print $3; found = 1} END {if (!found) print "nan"}' "$work/out" | head -n 1
}
verdict() {
    awk -v v="$1" -v op="$2" -v limit="$3" 'BEGIN {ok = (op == "<=") ? v <= limit : v >= limit; print ok ? "met" : "MISSED"}'
}

frames=$(figure frames) reported=$(figure frames_reported_dropped) in_movie=$(figure movie_video_frames)
span=$(figure movie_frame_span) recording=$(figure recording_seconds)
missing=$((frames - in_movie)) gaps=$((span - in_movie))
# The recording's frames are numbered 1 to $frames after the first, which starts the timeline.
at_start=$(($(figure movie_first_frame) - 1)) at_end=$((frames - $(figure movie_last_frame)))
drawn=$(figure window_frames_drawn) ticks=$(figure display_link_ticks) expected_ticks=$(figure display_link_ticks_expected)
drawn_rate=$(awk -v d="$drawn" -v s="$recording" 'BEGIN {printf "%.1f", d / s}')
tick_rate=$(awk -v d="$ticks" -v s="$recording" 'BEGIN {printf "%.1f", d / s}')
grep -v -e '^result ' -e '^$' "$work/out" | sort | uniq -c | sed 's/^ */console (times): /' || true
printf 'recording %.2f s (tap to tap): %.0f frames expected at 30 fps by the clock\n' "$recording" "$(awk -v s="$recording" 'BEGIN {print s * 30}')"
printf 'video frames of the recording %s (after the first, which starts the timeline), in the movie %s, 30 a second from its first to its last %s\n' "$frames" "$in_movie" "$span"
worst=$(printf '%s\n' "$reported" "$missing" "$gaps" | sort -n | tail -n 1)
printf 'dropped: reported by the stages %s, missing from the movie %s (at its start %s, in gaps %s, at its end %s)   goal 0: %s\n' \
    "$reported" "$missing" "$at_start" "$gaps" "$at_end" "$(verdict "$worst" "<=" 0)"
gap=$(figure longest_gap_ms)
printf 'longest gap between two pictures of the movie %.0f ms   goal <= 100 (33 when no frame is missing): %s\n' "$gap" "$(verdict "$gap" "<=" 100)"
printf 'dropped by stage: capture (camera, data output) %s, routing %s, mixer %s, writer %s\n' \
    "$(figure frames_dropped_capture)" "$(figure frames_dropped_routing)" "$(figure frames_dropped_mixer)" "$(figure frames_dropped_writer)"
printf 'window frames drawn while recording %s (%s fps)   goal 30 fps, every camera frame: %s\n' "$drawn" "$drawn_rate" \
    "$(verdict "$drawn" ">=" "$(awk -v s="$recording" 'BEGIN {print s * 30 * 0.99}')")"
printf 'display-link ticks while recording %s of %.0f at 60 fps (%s fps, drawn or not)   goal 60 fps: %s\n' "$ticks" "$expected_ticks" "$tick_rate" \
    "$(verdict "$ticks" ">=" "$(awk -v e="$expected_ticks" 'BEGIN {print e * 0.99}')")"
printf 'over the whole run: window frames drawn %s, display-link ticks %s of %.0f at 60 fps\n' \
    "$(figure window_frames_drawn_whole_run)" "$(figure display_link_ticks_whole_run)" "$(figure display_link_ticks_whole_run_expected)"
printf 'CPU %.2f s per second while recording; %.2f s per second over the whole process (%.1f s: start-up %.1f s, saving %.1f s)\n' \
    "$(figure cpu_seconds_per_second)" "$(figure cpu_seconds_per_second_whole_process)" "$(figure process_seconds)" "$(figure startup_seconds)" "$(figure save_seconds)"
# The simulated phone's sensors (its cameras drawing their worlds, its microphone, a movie or a
# device standing in for them) are the phone's work, not the application's: counted apart.
sensor_threads='^(capture engine|microphone|live camera dev|screen grab|movie decoder)$'
thread_sum() {
    awk -v pattern="$sensor_threads" -v want="$1" '$1 == "result" && $2 == "thread_cpu_seconds_per_second" {
        name = $4; for (i = 5; i <= NF; ++i) name = name " " $i
        if ((name ~ pattern) == (want == "sensors")) sum += $3
    } END {printf "%.2f", sum}' "$work/out"
}
application_cpu=$(thread_sum application)
if [ ${#driver_options[@]} -gt 0 ]; then
    application_goal="goal <= 0.5 at ultrafast: $(verdict "$application_cpu" "<=" 0.5)"
else
    application_goal="(the goal of 0.5 is for ultrafast: --fastest-encoder)"
fi
printf 'CPU s per second while recording: the application %s (every thread but the sensors'"'"')   %s; the simulated sensors %s\n' \
    "$application_cpu" "$application_goal" "$(thread_sum sensors)"
awk -v pattern="$sensor_threads" '$1 == "result" && $2 == "thread_cpu_seconds_per_second" && $3 >= 0.01 {
        name = $4; for (i = 5; i <= NF; ++i) name = name " " $i
        printf "  %.2f  %s%s\n", $3, name, name ~ pattern ? "  (sensors)" : ""
    }' "$work/out" | sort -rn | sed '1i CPU s per second while recording, by thread (0.01 and more):'
printf 'peak memory %s MB\n' "$(figure peak_rss_mb)"
# The encoder's presets in the movie, from the options libx264 writes into its first frame (and
# again where ultrafast took over from a key frame): each preset has its own subme.
presets=$(grep -a -o 'subme=[0-9]*' "$movie" | cut -d= -f2 | while read -r subme; do
    case "$subme" in 0) echo ultrafast ;; 1) echo superfast ;; 2) echo veryfast ;; 4) echo faster ;; 6) echo fast ;; 7) echo medium ;; *) echo "subme=$subme" ;; esac
done | paste -sd ' ' | sed 's/ / then /g')
if [ ${#driver_options[@]} -gt 0 ]; then
    preset_goal="(held to ultrafast by --fastest-encoder)"
else
    preset_goal="goal veryfast or slower, kept to the end: $(case "$presets" in veryfast|faster|fast|medium) echo met ;; *) echo MISSED ;; esac)"
fi
printf 'video encoder preset of the recording: %s   %s\n' "${presets:-unknown}" "$preset_goal"
grep '^Video encoder: ' "$work/out" | sed 's/^/  /' || true
echo "load at end:$(uptime | sed 's/.*load average://')"
