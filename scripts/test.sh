#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
ctest --test-dir "$build" -j "${QUILLO_JOBS:-$(nproc)}" --output-on-failure --timeout 300 "$@"
