#!/bin/sh
# From nothing to the graph, phase by phase; each phase is resumable (the
# same command goes on from its folder's last.pt) and starts from the one
# before it. A phase keeps the number of data workers it was drawn with (its
# stream depends on it); the threads are free. Then export with its parity
# check.
set -e
cd "$(dirname "$0")"
. ../common/recipe.sh
sources
run() { OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py "$@"; }
run --steps 2000 --workers 3 --threads 2
run --init runs/last.pt --start 2000 --steps 8000 --workers 4 --threads 6 --out runs/phase2
run --init runs/phase2/last.pt --start 8000 --steps 11400 --lr 7e-4 --warmup 0 --init-optimizer --linear \
    --workers 3 --threads 4 --out runs/phase3
run --init runs/phase3/last.pt --start 11400 --steps 15200 --lr 7e-4 --warmup 0 --init-optimizer --linear \
    --scene-loss --workers 2 --threads 3 --out runs/phase4
run --init runs/phase4/last.pt --start 15200 --steps 18400 --widen 1.5 --linear --scene-loss --warmup 200 \
    --lr 7e-4 --workers 2 --threads 3 --out runs/phase6
run --init runs/phase6/last.pt --start 18400 --steps 21800 --linear --scene-loss --init-optimizer --warmup 0 \
    --lr 5e-4 --workers 2 --threads 4 --out runs/phase7
# The program looks a second time at the page cut out around the first
# outline: phase 8 trains on such cuts too, around boxes missed as phase 7's
# first look misses them on training scenes.
nice -n 10 /usr/bin/python3 tools/first_look_misses.py runs/phase7/last.pt first_look_misses.json --per-kind 150
run --init runs/phase7/last.pt --start 21800 --steps 25800 --linear --scene-loss --init-optimizer --warmup 100 \
    --lr 4e-4 --second-looks first_look_misses.json --workers 2 --threads 3 --out runs/phase8
# Phase 9: half the scenes drawn at a camera's size, so that their cut holds
# detail, more of them receipts and cards; the boxes missed as phase 8's
# first look misses them on such training scenes.
nice -n 10 /usr/bin/python3 tools/first_look_misses.py runs/phase8/last.pt first_look_misses_phase8.json \
    --per-kind 100 --long-side 1280 --workers 2
run --init runs/phase8/last.pt --start 25800 --steps 29800 --linear --scene-loss --warmup 200 --lr 3e-4 \
    --second-looks first_look_misses_phase8.json --large 0.5 --workers 2 --threads 3 --out runs/phase9
# The shipped graph: the weight average in half precision (as the committed
# resume point holds it); the program averages its reads of four mirrors.
nice -n 10 /usr/bin/python3 export.py runs/phase9/last.pt --half
