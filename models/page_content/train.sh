#!/usr/bin/env bash
# The page-content model from nothing: the packages the pages come from,
# the rendered manual pages, the bank of 30 shards of book pages with hands
# (3 000 pages, shared with ../page_repair), the two evaluation sets
# (../SETS.md), one run of 5 000 steps on one thread and a second phase of
# 1 400 with plain fingers laid on the crops (see MODEL_CARD.md for its
# time), the validation scores (with the plain-finger probe, which chose
# the operating point +2) and the export with its parity check.
# The test set is scored by hand, once per shipped graph:
#     /usr/bin/python3 evaluate.py --model content --set test <graph> test_scores.json
#     /usr/bin/python3 evaluate.py --model content --set test --plain <graph> test_scores_plain.json
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
. ../common/recipe.sh
fresh runs/last.pt
sources
# Each shard and each set scene is drawn from its own seed: a stopped
# drawing goes on where it stopped and gives the same pages.
/usr/bin/python3 bank.py --shards 30 --jobs 3
/usr/bin/python3 bank.py --set val
/usr/bin/python3 bank.py --set test
# A stop is resumed by running the same command again.
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --model content --steps 5000 --threads 1
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --model content --init runs/last.pt --runs runs/plain \
    --steps 6400 --start 5000 --lr 1e-3 --plain-fingers 0.3 --threads 1
shifts=$(for s in 0 1 1.5 2 2.5 3 3.5 4; do echo --shift $s; done)
# shellcheck disable=SC2086
/usr/bin/python3 evaluate.py --model content --set val runs/plain/last.pt evaluation_sweep.json $shifts
# shellcheck disable=SC2086
/usr/bin/python3 evaluate.py --model content --set val --plain runs/plain/last.pt evaluation_plain.json $shifts
/usr/bin/python3 export.py --model content runs/plain/last.pt --shift 2
