#!/usr/bin/env bash
# Builds the benchmark programs (never part of the test suite) and runs the
# ones named, or lists them. Example: scripts/bench.sh doc-fileio-bench
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUILLO_BUILD_DIR=${QUILLO_BUILD_DIR:-$root/build-bench}
export QUILLO_CMAKE_ARGS="-DQUILLO_BUILD_BENCHMARKS=ON -DQUILLO_BUILD_TESTS=ON ${QUILLO_CMAKE_ARGS:-}"
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
if [ $# -eq 0 ]; then
    find "$QUILLO_BUILD_DIR" -maxdepth 2 -type f -name '*-bench' -printf '%f\n'
    exit 0
fi
for b in "$@"; do "$QUILLO_BUILD_DIR/bin/$b"; done
