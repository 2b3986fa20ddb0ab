#!/usr/bin/env bash
# Fuzzes the OFD library for a given time (default 300 s); scripts/fuzz.sh
# runs every harness the same way.
exec bash "$(dirname "${BASH_SOURCE[0]}")/fuzz.sh" "${1:-300}" ofd
