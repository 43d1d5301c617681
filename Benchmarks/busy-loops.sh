# Shell loops that spin beside a benchmark to starve it of CPU, as a loaded machine would. Sourced
# by the scripts here, which call stop_busy_loops when the measured run is over and from their EXIT
# trap, so that no loop outlives them.
busy_loop_pids=()

start_busy_loops() {
    for _ in $(seq 1 "$1"); do
        bash -c 'while :; do :; done' &
        busy_loop_pids+=("$!")
    done
}

stop_busy_loops() {
    for pid in "${busy_loop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    busy_loop_pids=()
}
