#!/usr/bin/env bash
# A print to a queue that rejects jobs must be reported and audited as
# failed. Runs the disabled PrintCupsRejected test against a private cupsd
# whose only printer is set to reject (cupsreject), then the print dialog's
# key test with that printer accepting. Usage: <doc-ui-tests>
set -euo pipefail
tests=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "print_rejecting_queue: a private cupsd needs root; skipped"
    exit 77
fi
work=$(mktemp -d /tmp/vellumo-print-rejected-XXXXXX)
printer=VellumoRejecting
# shellcheck source=scripts/cups-sandbox.sh
. "$root/scripts/cups-sandbox.sh"
trap 'cups_sandbox_stop "$work"; rm -rf "$work" || true' EXIT
cups_sandbox_start "$work" "$printer"
cupsreject -r "out of paper for the test" "$printer"
lpstat -a "$printer"
QT_QPA_PLATFORM=offscreen QUILLO_DEMO_PRINTER=$printer \
    "$tests" --gtest_also_run_disabled_tests --gtest_filter='PrintCupsRejected.*'
# The print dialog's keys with a printer to print on (its plain run has none).
cupsaccept "$printer"
QT_QPA_PLATFORM=offscreen QUILLO_DEMO_PRINTER=$printer \
    "$tests" --gtest_filter='PrintTest.ReturnPrintsAndEscapeCancelsWithAndWithoutAPrinter'
