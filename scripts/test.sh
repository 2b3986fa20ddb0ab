#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}

# Each step's wall time, so a slow run shows where it went.
timed() {
    local step=$1 start=$SECONDS
    shift
    "$@"
    echo "[test] $step took $((SECONDS - start)) s"
}

timed bootstrap bash "$root/scripts/bootstrap.sh"
timed build bash "$root/scripts/build.sh"
timed ctest ctest --test-dir "$build" -j "${QUILLO_JOBS:-$(nproc)}" --output-on-failure --timeout 300 "$@"
# Every fuzz harness for a few seconds over its seeds, in a clang build of
# only the harnesses and what they link (build-fuzz/); any finding fails.
timed fuzz bash "$root/scripts/fuzz.sh" "${QUILLO_CI_FUZZ_SECONDS:-5}"
