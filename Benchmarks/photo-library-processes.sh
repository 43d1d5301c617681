#!/usr/bin/env bash
# Many processes on one photo library, as a user with several windows and a script may have them:
# each run goes through the first launch's onboarding on a fresh home (every permission already
# given), then starts three headless `duvik` on it at once, each recording 3 s and taking a photo
# midway, while `duvik-photos` lists the same library in a loop. A run is whole when every process ended well, no listing
# printed anything but assets, the catalog's rows, the originals in Photos/ and the assets saved
# (3 movies and 3 photos) are the same number, and SQLite's integrity check says ok.
#
# Prints each run, then how many runs were whole (goal: all).
#
# Usage: bash Benchmarks/photo-library-processes.sh [--runs N] [--build-dir DIR [--no-build]]
# (--build-dir: an already configured build folder to use instead of the optimised build-release/;
# --no-build: its duvik and duvik-photos are built already)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20
build_dir=""
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

if [ -z "$build_dir" ]; then
    build_dir=build-release
    bash scripts/install-deps.sh
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUVIK_BUILD_TESTS=OFF >/dev/null
fi
[ "$build" = 0 ] || cmake --build "$build_dir" --target duvik duvik-photos
duvik="$build_dir/Classes/duvik"
photos_tool="$build_dir/Tools/duvik-photos"

# The catalog is read with SQLite's own shell, or Python's binding of the same library.
catalog_query() {
    if command -v sqlite3 >/dev/null; then
        sqlite3 -readonly "$1" "$2"
    else
        python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
for row in db.execute(sys.argv[2]): print(row[0])' "$1" "$2"
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first launch's onboarding, alone: the three then share its user defaults.
cat >"$work/onboarding.script" <<'EOF'
expect continueButton visible
tap continueButton
wait 1
expect recordButton visible
EOF
cat >"$work/record.script" <<'EOF'
wait 1
expect recordButton visible
tap recordButton
wait 1
tap photoButton
wait 2
tap recordButton
wait 5
EOF

processes=3
expected=$((processes * 2))
whole=0
for run in $(seq 1 "$runs"); do
    home="$work/home"
    rm -rf "$home" "$work"/out.* "$work/listing-errors"
    mkdir -p "$home/Device"
    printf '{"camera":"authorized","microphone":"authorized","photoLibrary":"authorized","notifications":"authorized"}\n' >"$home/Device/privacy.json"
    "$duvik" --headless --home "$home" --script "$work/onboarding.script" >"$work/out.0" 2>&1 || echo "line 0: the onboarding run failed" >>"$work/out.0"
    pids=()
    for i in $(seq 1 "$processes"); do
        "$duvik" --headless --home "$home" --script "$work/record.script" >"$work/out.$i" 2>&1 &
        pids+=($!)
    done
    listings=0
    while true; do
        running=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
        [ "$running" = 1 ] || break
        # duvik-photos refuses a home without a photo library: listing starts once one is made.
        [ -e "$home/Photos/Photos.sqlite" ] || { sleep 0.01; continue; }
        "$photos_tool" --home "$home" >/dev/null 2>>"$work/listing-errors" || echo "duvik-photos failed" >>"$work/listing-errors"
        listings=$((listings + 1))
    done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
    catalog="$home/Photos/Photos.sqlite"
    rows=$(catalog_query "$catalog" 'SELECT count(*) FROM assets' 2>/dev/null || echo "?")
    integrity=$(catalog_query "$catalog" 'PRAGMA integrity_check' 2>/dev/null | tr '\n' ' ' || true)
    files=$(find "$home/Photos" -maxdepth 1 -type f ! -name 'Photos.sqlite*' ! -name 'Photos.lock' | wc -l)
    errors=$(cat "$work/listing-errors" "$work"/out.* | grep -c -e '^Photo library: ' -e 'duvik-photos' -e '^line [0-9]*:' || true)
    verdict="broken"
    if [ "$failed" = 0 ] && [ "$errors" = 0 ] && [ "$rows" = "$expected" ] && [ "$files" = "$expected" ] && [ "$integrity" = "ok " ]; then
        verdict="whole"
        whole=$((whole + 1))
    fi
    printf 'run %2d: %s  rows %s, files %s, assets saved %s, integrity %s, listings %d, error lines %d, processes failed %d\n' \
        "$run" "$verdict" "$rows" "$files" "$expected" "${integrity% }" "$listings" "$errors" "$failed"
    if [ "$verdict" = broken ]; then
        cat "$work/listing-errors" "$work"/out.* | grep -e '^Photo library: ' -e 'duvik-photos' -e '^line [0-9]*:' | sed 's/^/    /' | head -5 || true
    fi
done
printf '\nwhole runs (rows = files = assets saved, integrity ok, no error line)   %d of %d (goal: all)\n' "$whole" "$runs"
[ "$whole" = "$runs" ]
