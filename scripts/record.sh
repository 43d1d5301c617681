#!/usr/bin/env bash
# Builds Duvik and records a PiP movie on the built-in simulated phone, in real time:
#   bash scripts/record.sh                                   5 s to duvik.mov
#   bash scripts/record.sh --seconds 10 --pip back --output swap.mov
# Options: --seconds N, --pip back|front, --output PATH, --home DIR (the sandbox),
# --device-profile FILE (another phone), --flash-click (a strobe and a clicker, for duvik-avsync);
# "--name value" and "--name=value" alike. --output must name a file, not a folder: a movie already
# there is replaced only once the new one is complete (it is finished beside it as PATH.partial).
set -euo pipefail
here="$(pwd)"
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target duvik-record >/dev/null
cd "$here"
exec "$OLDPWD/build/Tools/duvik-record" "$@"
