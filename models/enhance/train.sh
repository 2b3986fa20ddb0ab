#!/usr/bin/env bash
# Smart enhancement's models from nothing: the packages the drawn pages come
# from, the illumination run (1 600 steps, in two stops of 800, each under
# half an hour on 2 threads: one network thread, one data worker) and the
# black-level run (1 500 steps, the same two threads), their validation
# scores and exports with parity checks. The test
# set (../SETS.md) is scored by hand, once per shipped graph:
#     /usr/bin/python3 evaluate.py --set test <graph> test_scores.json
#     /usr/bin/python3 evaluate_black.py --set test <folder of the two graphs> black_test_scores.json
#
# With --run8, the last illumination run instead (LOG.md): run 5's end,
# taken from the commit that kept it, carried on with the paper-tone term
# and an average of the weights, in three stops (two network threads, two
# data workers), then scored on validation, the average and as stepped.
set -euo pipefail
export OMP_WAIT_POLICY=PASSIVE
cd "$(dirname "${BASH_SOURCE[0]}")"
. ../common/recipe.sh
if [ "${1:-}" = --run8 ]; then
    fresh runs/r8/last.pt
    bash ../setup.sh
    mkdir -p runs/r5
    git show 65d8cc3:models/enhance/runs/last.pt > runs/r5/last.pt
    for stop in 4300 5400 6400; do
        nice -n 10 /usr/bin/python3 train.py --cells 80 --paper 1 --ema 0.998 --init runs/r5/last.pt --start 3200 \
            --steps 6400 --stop-at "$stop" --lr 5e-4 --workers 2 --threads 2 --out runs/r8
    done
    /usr/bin/python3 evaluate.py --set val runs/r8/last.pt runs/r8/evaluation.json
    /usr/bin/python3 evaluate.py --set val --raw runs/r8/last.pt runs/r8/evaluation_raw.json
    exit 0
fi
fresh runs/last.pt runs/black/last.pt
bash ../setup.sh
# A stop is resumed by running the same train.py command again: the run
# draws on as if unbroken.
for stop in 800 1600; do
    nice -n 10 /usr/bin/python3 train.py --steps 1600 --stop-at "$stop" --workers 1 --threads 1
done
nice -n 10 /usr/bin/python3 train.py --model black --out runs/black --steps 1500 --workers 1 --threads 1
/usr/bin/python3 evaluate.py --set val runs/last.pt evaluation.json
/usr/bin/python3 evaluate_black.py --set val runs/black/last.pt black_evaluation.json
/usr/bin/python3 export.py runs/last.pt
/usr/bin/python3 export.py --black runs/black/last.pt
