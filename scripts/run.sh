#!/usr/bin/env bash
# Sets up the machine, builds QuilloTool and starts it with the given files.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh" QuilloTool QuilloScannerProbe
exec "${QUILLO_BUILD_DIR:-$root/build}/bin/QuilloTool" "$@"
