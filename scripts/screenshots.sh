#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots) from the bundled headless demo and tour.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY bash "$OLDPWD/scripts/run.sh" >/dev/null)
mkdir -p "$work/tour"
(cd "$work/tour" && env -u DISPLAY -u WAYLAND_DISPLAY bash "$OLDPWD/scripts/run.sh" --headless --home "$work/tour/home" \
    --script "$OLDPWD/scripts/tour.script" >/dev/null)
mkdir -p docs/screenshots
cp "$work/duvik-demo/onboarding.png" "$work/duvik-demo/capture.png" "$work/duvik-demo/recording.png" docs/screenshots/
tour=(tour-lights.png tour-interrupted.png tour-settings.png tour-home.png)
for shot in "${tour[@]}"; do cp "$work/tour/$shot" docs/screenshots/; done
echo "docs/screenshots: onboarding.png capture.png recording.png ${tour[*]}"
