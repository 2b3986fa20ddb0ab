#!/usr/bin/env bash
# Smart enhancement's models from nothing: the packages the drawn pages come
# from, the illumination run (1 600 steps, in two stops of 800, each under
# half an hour on 2 threads: one network thread, one data worker) and the
# black-level run (1 500 steps, the same two threads), their validation
# scores and exports with parity checks. The test
# set (../SETS.md) is scored by hand, once per shipped graph:
#     /usr/bin/python3 evaluate.py --set test <graph> test_scores.json
#     /usr/bin/python3 evaluate_black.py --set test <folder of the two graphs> black_test_scores.json
set -euo pipefail
export OMP_WAIT_POLICY=PASSIVE
cd "$(dirname "${BASH_SOURCE[0]}")"
. ../common/recipe.sh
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
