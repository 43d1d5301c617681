#!/usr/bin/env bash
# Duvik's recording path beside the ffmpeg command line, at 1080 × 1920 and 30 frames per second:
# a full-screen camera with a PiP camera at (0.5, 0.25, 0.3, 0.2) of the frame, H.264 at 10.5 Mbit/s
# with a key frame every 30 frames, and AAC sound from a 48 kHz mono tone.
#
#   1. Offline, as fast as the machine goes: 300 frames (10 s) by Benchmarks/RecordingDriver
#      (PiPVideoMixer into the writer, set up as MovieRecorder sets it up), by ffmpeg from the
#      same pictures as raw BGRA (a), by ffmpeg from its own YUV test sources (b), and by libx264
#      alone (through ffmpeg, no sound, no file) encoding Duvik's own composed frames from a raw
#      YUV 4:2:0 file at the writer's settings: the limit Duvik's whole path is measured against.
#      The four run in turn, --repetitions times; the medians of the wall and CPU times are
#      compared. The encoder alone runs with glibc's mmap threshold raised, so that ffmpeg's
#      fresh mapping of every frame (a second of page clearing here) is not counted as the
#      encoder's cost.
#   2. Real time: the app's whole path on the steady clock (Benchmarks/realtime-recording.sh
#      runs it alone), counting the frames that never reached the movie.
#   3. The peak memory (max RSS) of every run.
#   4. Quality: the libx264 preset the writer chooses on this machine, and the SSIM and PSNR of
#      its movie against the composed frames, beside ultrafast's (Benchmarks/recording-quality.sh,
#      which runs it alone; --quality-frames N, 0 to leave it out).
#
# Ratios are taken between runs of the same invocation, so a busy machine weighs on all of them.
#
# Usage: bash Benchmarks/recording-vs-ffmpeg.sh [--realtime-seconds N] [--repetitions N] [--quality-frames N]
set -euo pipefail
cd "$(dirname "$0")/.."

realtime_seconds=60
repetitions=3
quality_frames=150
while [ $# -gt 0 ]; do
    case "$1" in
        --realtime-seconds) realtime_seconds="$2"; shift 2 ;;
        --realtime-seconds=*) realtime_seconds="${1#*=}"; shift ;;
        --repetitions) repetitions="$2"; shift 2 ;;
        --repetitions=*) repetitions="${1#*=}"; shift ;;
        --quality-frames) quality_frames="$2"; shift 2 ;;
        -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

# The ffmpeg command line and GNU time are only the yardsticks: installed for the benchmarks,
# never for CI.
bash scripts/install-deps.sh --yardsticks
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUVIK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target RecordingDriver >/dev/null
driver=build-release/Benchmarks/RecordingDriver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Same encoder settings as Duvik's writer for a real-time input (the recorder's): libx264
# ultrafast with zero-latency tuning, no B-frames, High profile, the bit rate and key-frame
# interval above; AAC at 64 kbit/s. The PiP camera is scaled to cover the window (324 × 576,
# bilinear) and cropped to it (324 × 384), as the mixer's kernel does.
video_options=(-c:v libx264 -preset ultrafast -tune zerolatency -profile:v high -b:v 10500k -g 30 -bf 0
    -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv)
audio_input=(-f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10")
audio_options=(-c:a aac -b:a 64k -ac 1)
pip_filter="scale=324:576:flags=bilinear,crop=324:384"

# Each sets `ffmpeg_command` to its ffmpeg command line writing the movie at $1.
ffmpeg_from_bgra() {
    local raw=(-stream_loop -1 -f rawvideo -pix_fmt bgra -s 1080x1920 -r 30)
    ffmpeg_command=(ffmpeg -hide_banner -loglevel error -nostdin -y
        "${raw[@]}" -i "$work/fullscreen.bgra" "${raw[@]}" -i "$work/pip.bgra" "${audio_input[@]}"
        -filter_complex "[1:v]${pip_filter}[pip];[0:v][pip]overlay=540:480:format=rgb,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[v]"
        -map "[v]" -map 2:a -frames:v 300 "${video_options[@]}" "${audio_options[@]}" "$1")
}

# libx264 alone on the composed frames: one cycle of them in the file, looped to 300 frames.
encoder_alone() {
    encoder_command=(env GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864
        ffmpeg -hide_banner -loglevel error -nostdin -y
        -stream_loop -1 -f rawvideo -pix_fmt yuv420p -s 1080x1920 -r 30 -i "$work/composed.yuv"
        -frames:v 300 "${video_options[@]}" -an -f null -)
}

ffmpeg_from_yuv() {
    ffmpeg_command=(ffmpeg -hide_banner -loglevel error -nostdin -y
        -f lavfi -i "testsrc2=size=1080x1920:rate=30" -f lavfi -i "smptehdbars=size=1080x1920:rate=30" "${audio_input[@]}"
        -filter_complex "[0:v]format=yuv420p[full];[1:v]format=yuv420p,${pip_filter}[pip];[full][pip]overlay=540:480:format=yuv420[v]"
        -map "[v]" -map 2:a -frames:v 300 "${video_options[@]}" "${audio_options[@]}" "$1")
}

# measure NAME COMMAND...: runs the command; its standard output goes to $work/NAME.out and its
# wall time, CPU time and peak memory (GNU time's) to $work/NAME.time ("wall", "cpu", "rss_mb" lines).
measure() {
    local name="$1" status=0
    shift
    /usr/bin/time -f 'wall %e\ncpu_user %U\ncpu_system %S\nrss_kb %M' -o "$work/$name.raw" "$@" >"$work/$name.out" || status=$?
    awk '/^wall/ {print} /^cpu_user/ {u=$2} /^cpu_system/ {s=$2} /^rss_kb/ {r=$2}
         END {printf "cpu %.2f\nrss_mb %.1f\n", u + s, r / 1024}' "$work/$name.raw" >"$work/$name.time"
    if [ "$status" != 0 ]; then
        echo "$name failed (exit status $status):" >&2
        cat "$work/$name.out" >&2
        exit 1
    fi
}

# figure NAME KEY: a value from a run's time file, or from the driver's "result KEY VALUE" lines.
figure() {
    awk -v key="$2" '$1 == key {print $2; found = 1} $1 == "result" && $2 == key {print $3; found = 1}
                     END {if (!found) print "nan"}' "$work/$1.time" "$work/$1.out" | head -n 1
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

maximum() {
    printf '%s\n' "$@" | sort -g | tail -n 1
}

# verdict VALUE OPERATOR LIMIT: "met" or "MISSED".
verdict() {
    awk -v v="$1" -v op="$2" -v limit="$3" 'BEGIN {ok = (op == "<=") ? v <= limit : v >= limit; print ok ? "met" : "MISSED"}'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'
}

movie_frames() {
    ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}

echo "== Recording at 1080 x 1920, 30 fps, H.264 10.5 Mbit/s (libx264 ultrafast), AAC"
echo "machine: $(nproc) CPUs; load at start:$(uptime | sed 's/.*load average://')"
"$driver" pictures "$work"
"$driver" composed "$work"
encoder_alone

duvik_wall=() duvik_cpu=() duvik_rss=() duvik_fps=()
a_wall=() a_cpu=() a_rss=() b_wall=() b_cpu=() b_rss=() e_wall=() e_cpu=()
echo
echo "-- 1. Offline, 300 frames, $repetitions rounds (Duvik, ffmpeg from BGRA (a), ffmpeg from YUV (b), the encoder alone in turn)"
for round in $(seq 1 "$repetitions"); do
    mkdir -p "$work/home"
    measure "duvik-$round" "$driver" offline "$work/home" 300
    ffmpeg_from_bgra "$work/a.mov"
    measure "a-$round" "${ffmpeg_command[@]}"
    ffmpeg_from_yuv "$work/b.mov"
    measure "b-$round" "${ffmpeg_command[@]}"
    measure "encoder-$round" "${encoder_command[@]}"
    if [ "$round" = 1 ]; then
        printf 'frames in the movies: Duvik %s, (a) %s, (b) %s\n' \
            "$(figure duvik-1 movie_video_frames)" "$(movie_frames "$work/a.mov")" "$(movie_frames "$work/b.mov")"
    fi
    rm -rf "${work:?}/home" "$work/a.mov" "$work/b.mov"
    duvik_wall+=("$(figure "duvik-$round" wall)") duvik_cpu+=("$(figure "duvik-$round" cpu)")
    duvik_rss+=("$(figure "duvik-$round" rss_mb)") duvik_fps+=("$(figure "duvik-$round" frames_per_second)")
    a_wall+=("$(figure "a-$round" wall)") a_cpu+=("$(figure "a-$round" cpu)") a_rss+=("$(figure "a-$round" rss_mb)")
    b_wall+=("$(figure "b-$round" wall)") b_cpu+=("$(figure "b-$round" cpu)") b_rss+=("$(figure "b-$round" rss_mb)")
    e_wall+=("$(figure "encoder-$round" wall)") e_cpu+=("$(figure "encoder-$round" cpu)")
    printf 'round %s: wall s Duvik %s (in the driver %.2f s, %.1f fps), (a) %s, (b) %s, encoder alone %s | CPU s Duvik %s, (a) %s, (b) %s, encoder alone %s\n' \
        "$round" "${duvik_wall[-1]}" "$(figure "duvik-$round" record_seconds)" "${duvik_fps[-1]}" "${a_wall[-1]}" "${b_wall[-1]}" "${e_wall[-1]}" \
        "${duvik_cpu[-1]}" "${a_cpu[-1]}" "${b_cpu[-1]}" "${e_cpu[-1]}"
done

duvik=$(median "${duvik_wall[@]}") a=$(median "${a_wall[@]}") b=$(median "${b_wall[@]}") encoder=$(median "${e_wall[@]}")
duvik_cpu_median=$(median "${duvik_cpu[@]}") b_cpu_median=$(median "${b_cpu[@]}") encoder_cpu=$(median "${e_cpu[@]}")
duvik_fps_wall=$(awk -v w="$duvik" 'BEGIN {printf "%.1f", 300 / w}')
echo "median wall time: Duvik $duvik s, (a) $a s, (b) $b s, encoder alone $encoder s"
echo "median CPU time:  Duvik $duvik_cpu_median s, (a) $(median "${a_cpu[@]}") s, (b) $b_cpu_median s, encoder alone $encoder_cpu s" \
    "(CPU ratio Duvik/(a) $(ratio "$duvik_cpu_median" "$(median "${a_cpu[@]}")"))"
printf 'Duvik / encoder alone, CPU  = %s   goal <= 1.15   %s\n' "$(ratio "$duvik_cpu_median" "$encoder_cpu")" "$(verdict "$(ratio "$duvik_cpu_median" "$encoder_cpu")" "<=" 1.15)"
printf 'Duvik / encoder alone, wall = %s   goal <= 1.0   %s\n' "$(ratio "$duvik" "$encoder")" "$(verdict "$(ratio "$duvik" "$encoder")" "<=" 1.0)"
printf 'Duvik / (b), CPU            = %s   goal <= 0.8   %s\n' "$(ratio "$duvik_cpu_median" "$b_cpu_median")" "$(verdict "$(ratio "$duvik_cpu_median" "$b_cpu_median")" "<=" 0.8)"
printf 'Duvik / (a) = %s   goal <= 0.7   %s\n' "$(ratio "$duvik" "$a")" "$(verdict "$(ratio "$duvik" "$a")" "<=" 0.7)"
printf 'Duvik / (b) = %s   goal <= 1.2   %s\n' "$(ratio "$duvik" "$b")" "$(verdict "$(ratio "$duvik" "$b")" "<=" 1.2)"
printf 'Duvik fps   = %s (300 frames / median process wall time; median in the driver %s)   goal >= 40   %s\n' \
    "$duvik_fps_wall" "$(median "${duvik_fps[@]}")" "$(verdict "$duvik_fps_wall" ">=" 40)"

echo
echo "-- 2. Real time, $realtime_seconds s at 30 fps through the app's path (cameras, session, data outputs, routing, mixer, MovieRecorder)"
mkdir -p "$work/home"
measure realtime "$driver" realtime "$work/home" "$realtime_seconds"
rm -rf "${work:?}/home"
dropped=$(figure realtime frames_missing)
printf 'frames %s (the first, which starts the writer, not counted), in the movie %s, missing %s, reported dropped %s   goal 0   %s\n' \
    "$(figure realtime frames)" "$(figure realtime movie_video_frames)" "$dropped" "$(figure realtime frames_reported_dropped)" "$(verdict "$dropped" "<=" 0)"
printf 'sound %s s for %s s of movie; finishing %.2f s\n' "$(figure realtime movie_audio_seconds)" "$(figure realtime movie_seconds)" "$(figure realtime finish_seconds)"
printf 'CPU %s s over %s s of wall time\n' "$(figure realtime cpu)" "$(figure realtime wall)"
echo "(Benchmarks/realtime-recording.sh runs this alone, with memory per minute and busy loops beside it.)"

echo
echo "-- 3. Peak memory (max RSS), the largest of the rounds"
duvik_peak=$(maximum "${duvik_rss[@]}")
realtime_peak=$(figure realtime rss_mb)
printf 'Duvik offline %s MB   goal <= 400   %s\n' "$duvik_peak" "$(verdict "$duvik_peak" "<=" 400)"
printf 'Duvik real time %s MB   goal <= 400   %s\n' "$realtime_peak" "$(verdict "$realtime_peak" "<=" 400)"
printf 'ffmpeg (a) %s MB, (b) %s MB\n' "$(maximum "${a_rss[@]}")" "$(maximum "${b_rss[@]}")"
if [ "$quality_frames" != 0 ]; then
    echo
    echo "-- 4. Quality (Benchmarks/recording-quality.sh --frames $quality_frames)"
    bash Benchmarks/recording-quality.sh --frames "$quality_frames" | tail -n +2
fi
echo
echo "load at end:$(uptime | sed 's/.*load average://')"
