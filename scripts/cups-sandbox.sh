#!/usr/bin/env bash
# Sourced by the print scripts: starts a private cupsd in a folder of its
# own, so the machine's CUPS and other runs are left alone, with one PDF
# printer (cups-pdf). Needs root (the scheduler runs its filters as lp) and
# the cups and printer-driver-cups-pdf packages from scripts/bootstrap.sh.
#   cups_sandbox_start <folder> <printer>   exports CUPS_SERVER
#   cups_sandbox_stop <folder>
cups_sandbox_start() {
    local work=$1 printer=$2
    mkdir -p "$work"/{conf,spool,log,cache,run}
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
    local ready=
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && { ready=1; break; }; sleep 0.2; done
    [ -n "$ready" ] || { echo "cups-sandbox: cupsd did not start" >&2; cat "$work/log/cupsd.out" >&2; return 1; }
    local ppd
    ppd=$(find /usr/share/ppd/cups-pdf -name '*.ppd*' | head -1)
    lpadmin -p "$printer" -E -v cups-pdf:/ -P "$ppd" -L "演示" -D "Vellumo PDF"
    lpadmin -d "$printer"
}

cups_sandbox_stop() {
    local pid
    pid=$(cat "$1/cupsd.pid" 2>/dev/null) || return 0
    kill "$pid" 2>/dev/null || return 0
    # The scheduler writes its cache as it goes: let it finish first.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
}
