# The optimised build a benchmark runs from, sourced by the scripts here: build_benchmark DIR
# TARGET... installs what is missing, configures DIR as a Release build without the tests when it
# is not configured yet, and builds the targets.
build_benchmark() {
    local build_dir="$1"
    shift
    bash scripts/install-deps.sh
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUVIK_BUILD_TESTS=OFF >/dev/null
    fi
    cmake --build "$build_dir" --target "$@" >/dev/null
}
