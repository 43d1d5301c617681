#!/usr/bin/env bash
# The whole application films an X screen as its back camera, with the simulated front camera in
# the PiP window and a sound server's source as the microphone, at 30 frames per second with its
# desktop window open (as Benchmarks/app-recording.sh runs it: `duvik`'s application main, the
# window on SDL's offscreen driver, taps on the record button); then the ffmpeg command line does
# the same job in the same run: x11grab of the same screen at 30 fps, a test source scaled into
# the PiP window, the same sound source, H.264 with the settings of Duvik's writer.
#
# The screen is a private Xvfb (1920 x 1080) on which duvik-flash-click --motion draws a dark
# desktop whose parts move (a box bouncing, text scrolling), flashes it white about once a second
# and clicks into a private PulseAudio's null sink at the same instants; the sink's monitor is the
# microphone. So the picture changes as a desktop's does, and duvik-avsync measures how well
# Duvik's movie keeps the click to the flash on the real clock (a 30 fps grab sees a flash half a
# frame late on average, so about -17 ms is in step).
#
# Prints Duvik's frames dropped (goal 0; by stage and as missing from the movie), the CPU seconds
# per second of each while recording (Duvik's whole process, window included, from tap to tap;
# ffmpeg's after its first second) and their ratio (goal: Duvik at most 0.8 of ffmpeg's), ffmpeg's
# frames dropped and duplicated, and the A/V offset in Duvik's movie. A goal missed is said, not
# fatal.
#
# --keep DIR copies both movies there (duvik.mov, ffmpeg.mov) to be looked at.
#
# Usage: bash Benchmarks/screen-recording.sh [--seconds N] [--keep DIR] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
build_dir=build-release
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --seconds=*) seconds="${1#*=}"; shift ;;
        --keep) keep="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done
if ! awk -v s="$seconds" 'BEGIN {exit !(s + 0 >= 2 && s + 0 <= 3600)}'; then
    echo "--seconds $seconds: not a number of seconds from 2 to 3600" >&2
    exit 2
fi

# The ffmpeg command line is only the yardstick: installed for the benchmarks, never for CI.
bash scripts/install-deps.sh --yardsticks

source Benchmarks/release-build.sh
build_benchmark "$build_dir" AppRecordingDriver RecordingDriver duvik-flash-click duvik-avsync

work=$(mktemp -d)
server_pids=()
stop_servers() {
    # Last started, first stopped: the flash tool before the servers it uses.
    for ((i = ${#server_pids[@]} - 1; i >= 0; i--)); do
        kill "${server_pids[$i]}" 2>/dev/null || true
        wait "${server_pids[$i]}" 2>/dev/null || true
    done
    server_pids=()
}
trap 'stop_servers; rm -rf "$work"' EXIT

# wait_for WHAT SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds.
wait_for() {
    local what="$1" tries=$(($2 * 10))
    shift 2
    for _ in $(seq 1 "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "$what did not come up" >&2
    return 1
}

# An X server of our own on a free display number (Xvfb picks it and writes it to -displayfd).
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    server_pids+=("$!")
    wait_for "Xvfb" 10 grep -q '[0-9]' "$work/display"
    display=":$(tr -d '[:space:]' <"$work/display")"
}

# A sound server of our own, reachable only through its socket, with one null sink at 48 kHz mono.
sink=duvikbench
start_pulseaudio() {
    mkdir -p "$work/pulse"
    HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" XDG_STATE_HOME="$work/pulse" \
        pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --realtime=no --high-priority=no --log-target="file:$work/pulse/log" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
        -L "module-null-sink sink_name=$sink rate=48000 channels=1" &
    server_pids+=("$!")
    export PULSE_SERVER="unix:$work/pulse/native"
    wait_for "PulseAudio" 20 pactl info
}

cpu_seconds_of() { # PID: user + system time of a running process, all its threads
    awk -v tick="$(getconf CLK_TCK)" '{sub(/.*\) /, ""); print ($12 + $13) / tick}' "/proc/$1/stat"
}
now() { date +%s.%N; }
figure() { # FILE KEY: the value of a "result KEY VALUE" line
    awk -v key="$2" '$1 == "result" && $2 == key {print $3; found = 1} END {if (!found) print "nan"}' "$1" | head -n 1
}
verdict() {
    awk -v v="$1" -v op="$2" -v limit="$3" 'BEGIN {ok = (op == "<=") ? v <= limit : v >= limit; print ok ? "met" : "MISSED"}'
}

start_xvfb
start_pulseaudio
DISPLAY="$display" "$build_dir/Tools/duvik-flash-click" --motion --sink "$sink" >"$work/flash-click.log" &
server_pids+=("$!")
wait_for "duvik-flash-click" 10 grep -q '^flash 1:' "$work/flash-click.log"

echo "== The X screen (1920 x 1080, a moving desktop that flashes and clicks about once a second) as the back camera, the simulated front camera in the PiP window, at 30 fps: $seconds s"
echo "machine: $(nproc) CPUs; build: $build_dir ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build_dir/CMakeCache.txt")); display $display; load at start:$(uptime | sed 's/.*load average://')"

echo
echo "-- Duvik: duvik --back screen --front simulated --microphone pulse:$sink.monitor, window open, record tapped"
mkdir -p "$work/home"
status=0
DISPLAY="$display" "$build_dir/Benchmarks/AppRecordingDriver" "$work/home" "$seconds" -- \
    --back screen --front simulated --microphone "pulse:$sink.monitor" >"$work/duvik.out" 2>"$work/duvik.err" || status=$?
if [ "$status" != 0 ]; then
    echo "the driver failed (exit status $status):" >&2
    cat "$work/duvik.out" "$work/duvik.err" >&2
    exit 1
fi
movie=$(awk '$1 == "result" && $2 == "movie" {print $3}' "$work/duvik.out")
"$build_dir/Benchmarks/RecordingDriver" probe "$work/home" "$movie" >>"$work/duvik.out"
read -r width height < <(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of default=nw=1:nk=1 "$movie" | paste -sd ' ')
rotation=$(ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation -of default=nw=1:nk=1 "$movie" | head -n 1)
rotation=${rotation:-0}

grep -v -e '^result ' -e '^$' "$work/duvik.out" | sort | uniq -c | sed 's/^ */console (times): /' || true
frames=$(figure "$work/duvik.out" frames) reported=$(figure "$work/duvik.out" frames_reported_dropped)
in_movie=$(figure "$work/duvik.out" movie_video_frames) span=$(figure "$work/duvik.out" movie_frame_span)
missing=$((frames - in_movie)) gaps=$((span - in_movie))
worst=$(printf '%s\n' "$reported" "$missing" "$gaps" | sort -n | tail -n 1)
duvik_cpu=$(figure "$work/duvik.out" cpu_seconds_per_second)
printf 'movie %s x %s (turned %s degrees for display); recording %.2f s (tap to tap), video frames %s, in the movie %s\n' "$width" "$height" "$rotation" \
    "$(figure "$work/duvik.out" recording_seconds)" "$frames" "$in_movie"
printf 'dropped: reported by the stages %s, missing from the movie %s (in gaps %s)   goal 0: %s\n' "$reported" "$missing" "$gaps" "$(verdict "$worst" "<=" 0)"
printf 'dropped by stage: capture (camera, data output) %s, routing %s, mixer %s, writer %s\n' \
    "$(figure "$work/duvik.out" frames_dropped_capture)" "$(figure "$work/duvik.out" frames_dropped_routing)" \
    "$(figure "$work/duvik.out" frames_dropped_mixer)" "$(figure "$work/duvik.out" frames_dropped_writer)"
printf 'window frames drawn while recording %s\n' "$(figure "$work/duvik.out" window_frames_drawn)"
printf 'CPU %.2f s per second while recording (the whole process, window included)\n' "$duvik_cpu"
awk '$1 == "result" && $2 == "thread_cpu_seconds_per_second" && $3 >= 0.02 {name = $4; for (i = 5; i <= NF; ++i) name = name " " $i; printf "  %.2f  %s\n", $3, name}' \
    "$work/duvik.out" | sort -rn | sed '1i CPU s per second while recording, by thread (0.02 and more):'
"$build_dir/Tools/duvik-avsync" "$movie" >"$work/avsync" 2>&1 || true
if grep -q '^mean offset' "$work/avsync"; then
    printf 'A/V sync in the movie: %s; %s\n' "$(grep '^mean offset' "$work/avsync" | sed 's/, drift.*//')" "$(grep '^flashes' "$work/avsync")"
else
    echo "A/V sync in the movie: not measured ($(tail -n 1 "$work/avsync"))"
fi

# The same job on the ffmpeg command line, at the settings of Duvik's writer for a real-time
# input (Kit/Writer's VideoEncoder: libx264 ultrafast, zero-latency tuning, High profile, no
# B-frames; 10.5 Mbit/s at 1080 x 1920 and a key frame every 30 frames; AAC 64 kbit/s mono), into
# a movie of the same coded size. Duvik films the screen with the phone held in landscape: the
# picture is composed and coded turned a quarter clockwise and played turned back, so ffmpeg
# composes the picture as it is seen and turns it the same way before coding. The screen is fitted
# into the picture with its proportions kept; a test source, scaled and cropped, stands in for the
# front camera in the PiP window where the capture screen puts it by default (13 %, 4 % of the
# picture, 24 % x 27 % of it). Both pictures start at 0: x11grab stamps the wall clock.
if [ "$rotation" = 90 ] || [ "$rotation" = -90 ]; then
    seen_width=$height seen_height=$width turn=",transpose=clock"
else
    seen_width=$width seen_height=$height turn=""
fi
even() { awk "BEGIN {printf \"%d\", int(($1) / 2) * 2}"; } # EXPRESSION: its value, down to an even number
pip_x=$(even "$seen_width * 0.132") pip_y=$(even "$seen_height * 0.041")
pip_width=$(even "$seen_width * 0.244") pip_height=$(even "$seen_height * 0.267")
bit_rate=$(awk -v w="$width" -v h="$height" 'BEGIN {printf "%d", 10500000 * w * h / (1080 * 1920)}')
settle=1
ffmpeg_seconds=$(awk -v s="$seconds" -v t="$settle" 'BEGIN {print s + t + 1}')
ffmpeg_command=(ffmpeg -hide_banner -loglevel error -nostdin -y
    -f x11grab -framerate 30 -video_size 1920x1080 -draw_mouse 0 -i "$display"
    -f lavfi -i "testsrc2=size=1280x720:rate=30"
    -f pulse -i "$sink.monitor"
    -filter_complex "[0:v]setpts=PTS-STARTPTS,scale=${seen_width}:${seen_height}:force_original_aspect_ratio=decrease:flags=bilinear:out_color_matrix=bt709:out_range=tv,pad=${seen_width}:${seen_height}:-1:-1,format=yuv420p[screen];[1:v]setpts=PTS-STARTPTS,scale=${pip_width}:${pip_height}:force_original_aspect_ratio=increase:flags=bilinear,crop=${pip_width}:${pip_height},format=yuv420p[pip];[screen][pip]overlay=${pip_x}:${pip_y}:format=yuv420${turn}[v]"
    -map "[v]" -map 2:a -t "$ffmpeg_seconds"
    -c:v libx264 -preset ultrafast -tune zerolatency -profile:v high -b:v "$bit_rate" -g 30 -bf 0
    -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv
    -c:a aac -b:a 64k -ac 1 -progress "$work/ffmpeg.progress" "$work/ffmpeg.mov")

echo
echo "-- ffmpeg: x11grab of $display at 30 fps, a test source in the PiP window, pulse $sink.monitor, into $width x $height${turn:+ (composed as seen, then turned)}"
DISPLAY="$display" "${ffmpeg_command[@]}" 2>"$work/ffmpeg.err" &
ffmpeg_pid=$!
# As Duvik's CPU is taken from tap to tap, ffmpeg's is taken after it has started and before it ends.
sleep "$settle"
start_cpu=$(cpu_seconds_of "$ffmpeg_pid") start_wall=$(now)
sleep "$seconds"
end_cpu=$(cpu_seconds_of "$ffmpeg_pid") end_wall=$(now)
status=0
wait "$ffmpeg_pid" || status=$?
if [ "$status" != 0 ]; then
    echo "ffmpeg failed (exit status $status):" >&2
    cat "$work/ffmpeg.err" >&2
    exit 1
fi
ffmpeg_cpu=$(awk -v a="$start_cpu" -v b="$end_cpu" -v s="$start_wall" -v e="$end_wall" 'BEGIN {printf "%.3f", (b - a) / (e - s)}')
ffmpeg_frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/ffmpeg.mov")
progress() { awk -F= -v key="$1" '$1 == key {v = $2} END {print v == "" ? "nan" : v}' "$work/ffmpeg.progress"; }
printf 'video frames %s for %s s at 30 fps; dropped %s, duplicated %s (as ffmpeg counts them)\n' "$ffmpeg_frames" "$ffmpeg_seconds" "$(progress drop_frames)" "$(progress dup_frames)"
printf 'CPU %.2f s per second while recording\n' "$ffmpeg_cpu"

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$movie" "$keep/duvik.mov"
    # Tagged, as Duvik's is, to be played turned back (a copy: the measured run did not pay for it).
    ffmpeg -hide_banner -loglevel error -nostdin -y -i "$work/ffmpeg.mov" -c copy -metadata:s:v:0 "rotate=$rotation" "$keep/ffmpeg.mov"
    echo "movies kept in $keep"
fi

echo
ratio=$(awk -v a="$duvik_cpu" -v b="$ffmpeg_cpu" 'BEGIN {printf "%.2f", a / b}')
printf 'Duvik frames dropped %s   goal 0: %s\n' "$worst" "$(verdict "$worst" "<=" 0)"
printf 'CPU s per second: Duvik %.2f, ffmpeg %.2f; Duvik / ffmpeg = %s   goal <= 0.8: %s\n' "$duvik_cpu" "$ffmpeg_cpu" "$ratio" "$(verdict "$ratio" "<=" 0.8)"
echo "load at end:$(uptime | sed 's/.*load average://')"
