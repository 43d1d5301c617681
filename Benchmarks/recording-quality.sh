#!/usr/bin/env bash
# What a recorded movie looks like at 1080 x 1920, 30 fps, H.264 at 10.5 Mbit/s: the two cameras'
# drawn worlds under sensor grain (pictures that cost an encoder what a camera's do), composed as
# the app composes them and recorded in real time through the writer (Benchmarks/QualityDriver).
# The decoded movie is compared with the composed frames (as the YUV the encoder was given) by
# FFmpeg's ssim and psnr filters, the yardstick.
#
# Two recordings: one after the writer has measured the machine, as the application does at
# launch (the preset it holds with 1.3x headroom over the frame rate), and one at ultrafast, the
# preset before anything is measured, beside it. Prints the preset chosen, the speeds measured,
# SSIM (All) and PSNR (average) of each, and the frames each movie holds.
#
# Usage: bash Benchmarks/recording-quality.sh [--frames N] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

frames=150
build_dir=build-release
while [ $# -gt 0 ]; do
    case "$1" in
        --frames) frames="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

# The ffmpeg command line is only the yardstick: installed for the benchmarks, never for CI.
bash scripts/install-deps.sh --yardsticks

source Benchmarks/release-build.sh
build_benchmark "$build_dir" QualityDriver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Quality at 1080 x 1920, 30 fps, H.264 10.5 Mbit/s: $frames frames of the cameras' worlds under grain, composed"
echo "machine: $(nproc) CPUs, $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo); load at start:$(uptime | sed 's/.*load average://')"

# figure RUN KEY: a "result KEY VALUE" line of a run.
figure() {
    awk -v key="$2" '$1 == "result" && $2 == key {print $3; found = 1} END {if (!found) print "nan"}' "$work/$1.out" | head -n 1
}

# measure RUN: SSIM (All) and PSNR (average) of the run's movie against its reference frames.
measure() {
    local run="$1"
    ffmpeg -hide_banner -nostdin -i "$(figure "$run" movie)" \
        -f rawvideo -pix_fmt yuv420p -s 1080x1920 -r 30 -i "$work/$run/reference.yuv" \
        -filter_complex "[0:v]split[a][b];[1:v]split[c][d];[a][c]ssim;[b][d]psnr" -f null - 2>"$work/$run.ffmpeg" || {
        echo "ffmpeg could not compare the $run movie:" >&2
        tail -n 5 "$work/$run.ffmpeg" >&2
        exit 1
    }
    ssim=$(grep -o 'All:[0-9.]*' "$work/$run.ffmpeg" | tail -n 1 | cut -d: -f2)
    psnr=$(grep -o 'average:[0-9.inf]*' "$work/$run.ffmpeg" | tail -n 1 | cut -d: -f2)
    movie_frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$(figure "$run" movie)")
}

# record RUN [--probe]: one recording; its reference frames are removed once compared.
record() {
    local run="$1"
    shift
    mkdir -p "$work/$run"
    if ! "$build_dir/Benchmarks/QualityDriver" record "$work/$run" "$frames" "$@" >"$work/$run.out" 2>"$work/$run.err"; then
        echo "the $run recording failed:" >&2
        cat "$work/$run.out" "$work/$run.err" >&2
        exit 1
    fi
    grep -v '^result ' "$work/$run.out" | sed 's/^/console: /' || true
    measure "$run"
    rm -f "$work/$run/reference.yuv"
    local note=""
    grep -q 'fell behind' "$work/$run.out" && note=" (stepped down to ultrafast in the movie)"
    printf '%-9s  SSIM (All) %s   PSNR (average) %s dB   frames in the movie %s of %s%s\n' \
        "$(figure "$run" preset)" "$ssim" "$psnr" "$movie_frames" "$(figure "$run" frames)" "$note"
    eval "${run}_ssim=$ssim"
}

record chosen --probe
printf 'preset chosen: %s, measured %.0f fps (needed %.0f: 1.3 x 30)\n' "$(figure chosen preset)" "$(figure chosen preset_measured_fps)" 39
awk '$1 == "result" && $2 ~ /^probe_fps_/ {sub("probe_fps_", "", $2); printf "  probe: %-9s %.0f fps\n", $2, $3}' "$work/chosen.out"
record ultrafast
verdict=$(awk -v v="$chosen_ssim" 'BEGIN {print (v >= 0.98) ? "met" : "MISSED"}')
echo "goal SSIM >= 0.98 at the chosen preset: $verdict"
echo "load at end:$(uptime | sed 's/.*load average://')"
