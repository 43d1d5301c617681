#!/usr/bin/env bash
# Builds Duvik and runs it on the built-in simulated phone:
#   with a display, in a desktop window (mouse and keys: see `duvik --help`);
#   without one, the bundled demo (scripts/demo.script) on a fresh sandbox in ./duvik-demo:
#   onboarding, a 5 s recording with a drag, a size step, a swap and a photo; it prints where the
#   movie, the photo and the screenshots went.
# Arguments go to duvik itself (then no demo runs), e.g. `bash scripts/run.sh --headless --script FILE`.
set -euo pipefail
here="$(pwd)"
cd "$(dirname "$0")/.."
repo="$(pwd)"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target duvik >/dev/null
cd "$here"

if [ $# -gt 0 ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$repo/build/Classes/duvik" "$@"
fi

demo="$here/duvik-demo"
rm -rf "$demo"
mkdir -p "$demo"
cd "$demo"
"$repo/build/Classes/duvik" --headless --home "$demo/home" --script "$repo/scripts/demo.script"
echo "Screenshots: $demo/onboarding.png, $demo/capture.png, $demo/recording.png"
