#!/usr/bin/env bash
# Configures and builds the tree with Ninja. Extra arguments go to the build
# (for example a target name). QUILLO_BUILD_DIR picks the build folder and
# QUILLO_CMAKE_ARGS adds configure options; QUILLO_DEBUG_INFO=OFF builds
# without line tables, and QUILLO_UNITY_LIBS=ON compiles the libraries from
# unity files.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}
jobs=${QUILLO_JOBS:-$(nproc)}

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLO_DEBUG_INFO="${QUILLO_DEBUG_INFO:-ON}" -DQUILLO_UNITY_LIBS="${QUILLO_UNITY_LIBS:-OFF}" ${QUILLO_CMAKE_ARGS:-} >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$jobs" --target "$@"
else
    cmake --build "$build" -j "$jobs"
fi
