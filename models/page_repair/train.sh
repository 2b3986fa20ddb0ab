#!/usr/bin/env bash
# The shipped repair graph has no weights: ../page_content/export.py --model
# repair --paper-colour writes it (MODEL_CARD.md). This recipe makes the
# trained candidate, which did not beat it on validation.
# The trained page-repair candidate from nothing. It learns from the book pages of
# ../page_content (bank.py there draws them, and its code trains, scores and
# exports both networks): the bank and the sets as page_content/train.sh
# draws them, one run of 2 000 steps on two threads (see MODEL_CARD.md for
# its time), the validation score and the export with its parity check.
# The test set is scored by hand, once per shipped graph:
#     /usr/bin/python3 ../page_content/evaluate.py --model repair --set test <graph> test_scores.json
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
. ../common/recipe.sh
fresh runs/last.pt
sources
code=../page_content
/usr/bin/python3 $code/bank.py --shards 30 --jobs 3
/usr/bin/python3 $code/bank.py --set val
/usr/bin/python3 $code/bank.py --set test
OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 $code/train.py --model repair --steps 2000 --threads 2 --runs runs
/usr/bin/python3 $code/evaluate.py --model repair --set val runs/last.pt evaluation.json
/usr/bin/python3 $code/export.py --model repair runs/last.pt
