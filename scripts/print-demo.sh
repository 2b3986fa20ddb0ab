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
trap 'kill "$(cat "$work/cupsd.pid" 2>/dev/null)" 2>/dev/null || true' EXIT

mkdir -p "$work"/{conf,spool,log,cache,run,out}
# The scheduler runs its filters as lp: the folders must let it in.
chmod 755 "$work"
chgrp lp "$work"/{spool,cache,run,log}
chmod 1775 "$work"/{spool,cache,run,log}
cat > "$work/conf/cupsd.conf" <<CONF
Listen $work/run/cups.sock
LogLevel warn
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$work/conf/cups-files.conf" <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/run
TempDir $work/spool
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
cp -r /etc/cups/ppd "$work/conf/" 2>/dev/null || mkdir -p "$work/conf/ppd"
/usr/sbin/cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" > "$work/log/cupsd.out" 2>&1 &
echo $! > "$work/cupsd.pid"
export CUPS_SERVER=$work/run/cups.sock
for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
ppd=$(find /usr/share/ppd/cups-pdf -name '*.ppd*' | head -1)
lpadmin -p "$printer" -E -v cups-pdf:/ -P "$ppd" -L "演示" -D "Vellumo PDF"
lpadmin -d "$printer"
lpstat -p "$printer"

# cups-pdf writes into the job owner's PDF folder, or its anonymous folder.
outputs() { find /root/PDF /var/spool/cups-pdf -name '*.pdf' -newer "$work/conf/cupsd.conf" 2>/dev/null | sort; }
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QUILLO_DEMO_PRINTER=$printer \
    QUILLO_DEMO_SHOT=${QUILLO_DEMO_SHOT:-$work/out/dialog-%1.png} \
    "$build/tests/doc-ui-tests" --gtest_also_run_disabled_tests --gtest_filter='PrintCupsDemo.*'
for _ in $(seq 100); do [ "$(outputs | wc -l)" -ge 2 ] && break; sleep 0.3; done
n=0
for pdf in $(outputs); do
    n=$((n + 1)); cp "$pdf" "$work/out/"
    echo "== $(basename "$pdf")"
    pdfinfo -f 1 -l 3 "$pdf" | grep -E '^(Pages|Page +[0-9]+ size)'
    pdfimages -list "$pdf" | sed -n '1,2p;3,5p'
done
[ "$n" -ge 2 ] || { echo "print-demo: expected two printed PDFs, found $n" >&2; exit 1; }
echo "print-demo: outputs and dialog shots in $work/out"
