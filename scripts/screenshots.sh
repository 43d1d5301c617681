#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots) from the bundled headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY bash "$OLDPWD/scripts/run.sh" >/dev/null)
mkdir -p docs/screenshots
cp "$work/duvik-demo/onboarding.png" "$work/duvik-demo/capture.png" "$work/duvik-demo/recording.png" docs/screenshots/
echo "docs/screenshots: onboarding.png capture.png recording.png"
