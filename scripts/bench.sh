#!/usr/bin/env bash
# Builds the benchmark programs (never part of the test suite) and runs the
# ones named, or lists them. Flags after a name go to that benchmark. The
# comparisons with other programs are scripts in the modules' bench folders,
# named without their ".sh"; they install the programs they compare with.
# Example: scripts/bench.sh doc-fileio-bench doc-ui-bench --benchmark_filter=CameraPage
#          scripts/bench.sh ocr_vs_tesseract --cores=0-3
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUILLO_BUILD_DIR=${QUILLO_BUILD_DIR:-$root/build-bench}
export QUILLO_CMAKE_ARGS="-DQUILLO_BUILD_BENCHMARKS=ON -DQUILLO_BUILD_TESTS=ON ${QUILLO_CMAKE_ARGS:-}"
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
if [ $# -eq 0 ]; then
    find "$QUILLO_BUILD_DIR" -maxdepth 2 -type f -name '*-bench' -printf '%f\n'
    for script in "$root"/*/bench/*.sh; do
        basename "$script" .sh
    done
    exit 0
fi
program=""
flags=()
run() {
    if [ -z "$program" ]; then
        return
    fi
    local scripts=("$root"/*/bench/"$program".sh)
    if [ -f "${scripts[0]}" ]; then
        bash "${scripts[0]}" "${flags[@]}"
    else
        "$QUILLO_BUILD_DIR/bin/$program" "${flags[@]}"
    fi
}
for argument in "$@"; do
    if [[ $argument == --* ]]; then
        flags+=("$argument")
    else
        run
        program=$argument
        flags=()
    fi
done
run
