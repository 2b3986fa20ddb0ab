#!/usr/bin/env bash
# The straightening model from nothing: the packages the pages come from,
# the rendered manual pages, one run of 3 200 steps (see MODEL_CARD.md for
# its time), the validation score and the export with its parity check.
# The test set (../SETS.md) is scored by hand, once per shipped graph:
#     /usr/bin/python3 evaluate.py --set test <graph> test_scores.json
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
if [ -e runs/last.pt ]; then
    echo "runs/last.pt exists: this recipe starts from nothing; move it away, or run train.py to resume it" >&2
    exit 1
fi
bash ../setup.sh
[ -d ../.cache/pages/train ] || /usr/bin/python3 ../common/render_pdfs.py
# A stop is resumed by running the same command again: the run draws on as
# if unbroken (it keeps its two data workers).
nice -n 10 /usr/bin/python3 train.py --steps 3200
/usr/bin/python3 evaluate.py --set val runs/last.pt evaluation.json
/usr/bin/python3 export.py runs/last.pt
