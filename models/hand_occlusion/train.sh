#!/usr/bin/env bash
# The finger mask from nothing: the packages the pages come from, the
# rendered manual pages, a run of 1 800 steps drawing its pages as it goes
# (one network thread and two drawing workers; see MODEL_CARD.md for its
# time), a second phase of 2 200 steps from its weights on the batches after
# its own, a third of 1 800 with the Dice term per page, a fourth of 3 400
# from the third's weights and optimiser with the pale bands drawn more
# often (very light 3 : light 2 : medium 2 : tan 1 : dark 1 : very dark 1.5,
# three drawing workers), a fifth of 5 000 from the fourth's weights and
# optimiser with the same share (two network threads, two drawing workers),
# a seventh of 2 000 from the fifth's weight average in a net of width 12
# with a stage at the proxy's own size (--widen: it starts computing what
# the fifth computed; a fresh optimiser, the same share), an eighth of 1 000
# from the seventh's weights and optimiser (peak 5e-4), a ninth of 1 800
# from the eighth's weights and optimiser (peak 5e-4; the pale skin bands at
# measured skin colour since then, hands.py), the validation
# score with the threshold sweep, and the export with the threshold the
# sweep chose (the calibration kept in the graph) and its parity check.
# The test set (../SETS.md) is scored by hand, once per shipped graph:
#     /usr/bin/python3 evaluate.py --set test ../shipped/ONNX/book_cleanup_v1/hand_occlusion_v1.onnx test_scores.json
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
. ../common/recipe.sh
fresh runs/last.pt runs/phase{2,3,4,5,7,8,9}/last.pt
sources
# A stop is resumed by running the same command again: batches are fixed by
# their place in the run, so the run draws on as if unbroken.
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --steps 1800 --threads 1 --workers 2
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/last.pt --start 1800 --steps 4000 --lr 2e-3 \
    --threads 1 --workers 2 --out runs/phase2
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/phase2/last.pt --start 4000 --steps 5800 \
    --lr 1e-3 --per-page-dice --threads 1 --workers 2 --out runs/phase3
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/phase3/last.pt --init-optimiser --start 5800 \
    --steps 9200 --lr 1e-3 --per-page-dice --band-share 3,2,2,1,1,1.5 --threads 1 --workers 3 --out runs/phase4
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/phase4/last.pt --init-optimiser --start 9200 \
    --steps 14200 --lr 1e-3 --per-page-dice --band-share 3,2,2,1,1,1.5 --threads 2 --workers 2 --out runs/phase5
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/phase5/last.pt --widen --width 12 --fine \
    --start 14200 --steps 16200 --lr 7e-4 --per-page-dice --band-share 3,2,2,1,1,1.5 --threads 2 --workers 2 \
    --out runs/phase7
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/phase7/last.pt --init-optimiser --width 12 \
    --fine --start 16200 --steps 17200 --lr 5e-4 --per-page-dice --band-share 3,2,2,1,1,1.5 --threads 2 --workers 2 \
    --out runs/phase8
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --init runs/phase8/last.pt --init-optimiser --width 12 \
    --fine --start 17200 --steps 19000 --lr 5e-4 --per-page-dice --band-share 3,2,2,1,1,1.5 --threads 2 --workers 2 \
    --out runs/phase9
/usr/bin/python3 evaluate.py --set val runs/phase9/last.pt evaluation.json --sweep
threshold=$(/usr/bin/python3 -c "import json; s = json.load(open('evaluation.json'))['sweep']; print(max(s, key=lambda t: (s[t]['min_band_iou'], s[t]['mean_iou'])))")
/usr/bin/python3 export.py runs/phase9/last.pt --threshold "$threshold"
