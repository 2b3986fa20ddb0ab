#!/usr/bin/env bash
# Starts QuilloTool under a private X display, waits, and saves a PNG of the
# screen: scripts/screenshot.sh out.png [seconds] [QuilloTool arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:?output png}; shift
wait=${1:-4}; [ $# -gt 0 ] && shift
program=${QUILLO_BUILD_DIR:-$root/build}/bin/QuilloTool
xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
    "$0" "${@:3}" & pid=$!
    sleep "$2"
    xwd -root -silent > "$1.xwd"
    kill $pid; wait $pid 2>/dev/null || true
' "$program" "$out" "$wait" "$@"
convert "$out.xwd" "$out" && rm -f "$out.xwd"
echo "$out"
