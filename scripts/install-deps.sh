#!/usr/bin/env bash
# Installs the Debian packages Duvik needs to build, test and run. Idempotent: it only calls
# apt-get when a package is missing. Run as root (or with sudo) on a fresh Debian machine.
#
# --yardsticks adds what only the benchmarks measure Duvik against or with: the ffmpeg command
# line (its encoder alone, its ssim and psnr filters, ffprobe) and GNU time (peak memory). CI
# runs no benchmark, so it never installs them.
set -euo pipefail

yardsticks=0
case "${1:-}" in
    --yardsticks) yardsticks=1 ;;
    "") ;;
    *) echo "unknown option: $1 (only --yardsticks)" >&2; exit 2 ;;
esac

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev
    libpng-dev libjpeg-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
    libsqlite3-dev
    libcairo2-dev libpango1.0-dev fonts-dejavu-core
    librlottie-dev
    libsdl2-dev
    libxcb1-dev libxcb-shm0-dev libpixman-1-dev libpulse-dev
    xvfb pulseaudio pulseaudio-utils
)
if [ "$yardsticks" = 1 ]; then
    packages+=(ffmpeg time)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
