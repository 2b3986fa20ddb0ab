#!/usr/bin/env bash
# Prints a three-page A5 document through the real print dialog to a CUPS
# PDF printer, once fitted to A4 and once at actual size, on a machine bound
# to a stand-in device-management server; then reads the printed PDFs back.
# Starts a private cupsd of its own (needs root, cups and
# printer-driver-cups-pdf from scripts/bootstrap.sh) and stops it at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}
work=$(mktemp -d /tmp/vellumo-print-demo-XXXXXX)
printer=VellumoPDF
trap 'cups_sandbox_stop "$work"' EXIT

# shellcheck source=scripts/cups-sandbox.sh
. "$root/scripts/cups-sandbox.sh"
mkdir -p "$work/out"
cups_sandbox_start "$work" "$printer"
lpstat -p "$printer"

# cups-pdf writes into the job owner's PDF folder, or its anonymous folder.
outputs() { find /root/PDF /var/spool/cups-pdf -name '*.pdf' -newer "$work/conf/cupsd.conf" 2>/dev/null | sort; }
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QUILLO_DEMO_PRINTER=$printer \
    QUILLO_DEMO_SHOT=${QUILLO_DEMO_SHOT:-$work/out/dialog-%1.png} \
    "$build/tests/doc-ui-tests" --gtest_also_run_disabled_tests --gtest_filter='PrintCupsDemo.*'
# A file appears before cups-pdf has finished it: wait for the queue to empty too.
for _ in $(seq 100); do [ "$(outputs | wc -l)" -ge 2 ] && [ -z "$(lpstat -o 2>/dev/null)" ] && break; sleep 0.3; done
n=0
for pdf in $(outputs); do
    n=$((n + 1)); cp "$pdf" "$work/out/"
    echo "== $(basename "$pdf")"
    pdfinfo -f 1 -l 3 "$pdf" | grep -E '^(Pages|Page +[0-9]+ size)'
    pdfimages -list "$pdf" | sed -n '1,2p;3,5p'
done
[ "$n" -ge 2 ] || { echo "print-demo: expected two printed PDFs, found $n" >&2; exit 1; }
echo "print-demo: outputs and dialog shots in $work/out"
