#!/bin/sh
# From nothing to the shipped graph: one run of 2 000 steps (resumable: the
# same command goes on from runs/last.pt), then export with its parity check.
set -e
cd "$(dirname "$0")"
nice -n 10 /usr/bin/python3 train.py --steps 2000 --workers 3 --threads 2 "$@"
nice -n 10 /usr/bin/python3 export.py runs/last.pt
