#!/usr/bin/env bash
# The capture screen left alone: `duvik` showing both cameras' previews, nothing touched, nothing
# recorded, as a phone lies on a table with the app open. Runs it headless, then with its desktop
# window open on a private Xvfb (1920 x 1080; SDL's offscreen driver where there is no Xvfb), and
# prints the CPU seconds per second the process used over --seconds (20) after a settling moment,
# beside the goal (headless at most 0.15, in the window at most 0.35), and the same by thread.
#
# The home is a sandbox whose user went through the onboarding (a script answers its prompts
# first), so both runs start on the capture screen with both previews live.
#
# Usage: bash Benchmarks/idle-screen.sh [--seconds N] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
settle=5
build_dir=build-release
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

source Benchmarks/release-build.sh
build_benchmark "$build_dir" duvik
duvik="$build_dir/Classes/duvik"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The first launch's onboarding, answered as a user does.
cat >"$work/onboarding.script" <<'EOF'
tap continueButton
answer camera allow
answer microphone allow
answer notifications allow
wait 1
expect recordButton visible
EOF
if ! "$duvik" --headless --home "$work/home" --script "$work/onboarding.script" >"$work/onboarding.out" 2>&1; then
    echo "the onboarding did not reach the capture screen:" >&2
    cat "$work/onboarding.out" >&2
    exit 1
fi

# Each thread's user and system time so far, in clock ticks, by name ("name<TAB>ticks").
thread_ticks() {
    local pid="$1" task
    for task in /proc/"$pid"/task/*; do
        # "tid (name) state ...": the name may hold spaces, so it ends at the last parenthesis.
        sed -E 's/^[0-9]+ \((.*)\) [A-Za-z] (.*)$/\1\t\2/' "$task/stat" 2>/dev/null |
            awk -F'\t' '{split($2, f, " "); print $1 "\t" f[11] + f[12]}'
    done
}

# measure LABEL GOAL COMMAND...: runs the command, lets it settle, samples its threads over the
# measured seconds, stops it with SIGINT as a user's Ctrl-C does, and prints the figures.
measure() {
    local label="$1" goal="$2"
    shift 2
    "$@" >"$work/$label.out" 2>&1 &
    local pid=$!
    pids+=("$pid")
    sleep "$settle"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$label: duvik ended early:" >&2
        cat "$work/$label.out" >&2
        exit 1
    fi
    thread_ticks "$pid" >"$work/$label.before"
    sleep "$seconds"
    thread_ticks "$pid" >"$work/$label.after"
    kill -INT "$pid"
    wait "$pid" || true
    local hz
    hz=$(getconf CLK_TCK)
    awk -F'\t' -v hz="$hz" -v s="$seconds" -v label="$label" -v goal="$goal" '
        NR == FNR { before[$1] += $2; next }
        { after[$1] += $2 }
        END {
            for (name in after) { used = (after[name] - before[name]) / hz / s; total += used; if (used >= 0.005) by[name] = used }
            printf "%s: CPU %.3f s per second   goal <= %.2f: %s\n", label, total, goal, total <= goal ? "met" : "MISSED"
            for (name in by) printf "    %.3f  %s\n", by[name], name | "sort -rn"
            close("sort -rn")
        }' "$work/$label.before" "$work/$label.after"
}

echo "== The idle capture screen, both previews live, nothing touched: $seconds s after $settle s"
echo "machine: $(nproc) CPUs; build: $build_dir ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$build_dir/CMakeCache.txt")); load at start:$(uptime | sed 's/.*load average://')"

measure headless 0.15 "$duvik" --headless --home "$work/home"

# The window on an X server of our own (Xvfb picks a free display and writes it to -displayfd),
# as a desktop shows it; SDL's offscreen driver where there is none.
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=("$!")
    for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
    measure "window (Xvfb 1920 x 1080)" 0.35 env DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 "$duvik" --home "$work/home"
else
    measure "window (SDL offscreen)" 0.35 env SDL_VIDEODRIVER=offscreen "$duvik" --home "$work/home"
fi
echo "load at end:$(uptime | sed 's/.*load average://')"
