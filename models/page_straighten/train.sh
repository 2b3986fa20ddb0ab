#!/usr/bin/env bash
# The straightening model from nothing: the packages the pages come from,
# the rendered manual pages, the bank of 46 shards of bent pages (9 200
# scenes), one run of 1 400 steps (see MODEL_CARD.md for its time), the
# validation score and the export with its parity check, both with the
# run's own weights (their running average answers only a few per cent
# of each bend, MODEL_CARD.md).
# The test set (../SETS.md) is scored by hand, once per shipped graph:
#     /usr/bin/python3 evaluate.py --set test <graph> test_scores.json
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
. ../common/recipe.sh
fresh runs/last.pt
sources
# Each shard is drawn from its own seed: the bank is the same whatever the
# number of jobs, and a stopped drawing goes on where it stopped.
/usr/bin/python3 bank.py --shards 46 --jobs 8
# A stop is resumed by running the same command again: batches are fixed by
# the step, so the run draws on as if unbroken.
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --steps 1400 --shards 46 --threads 8
/usr/bin/python3 evaluate.py --set val runs/last.pt --live evaluation.json
/usr/bin/python3 export.py runs/last.pt --live
