#!/usr/bin/env bash
# The orientation classifier from nothing: the packages and manual pages it
# draws from, one run of 1 100 steps (about 40 minutes on one network thread
# and one data worker), and its score on the held-out manuals. Exporting
# replaces the shipped graph, so it is left to a deliberate commit:
#     /usr/bin/python3 export.py runs/recipe/last.pt
# The run has a folder of its own: runs/last.pt is the shipped checkpoint.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# Idle network threads sleep instead of spinning: on shared cores a spinning
# team waits for its descheduled member, and a step of three threads took
# 10 s instead of 0.5 s (the work and its results are the same either way).
export OMP_WAIT_POLICY=PASSIVE
if [ -e runs/recipe/last.pt ]; then
    echo "runs/recipe/last.pt exists: this recipe starts from nothing; move it away, or run train.py --out runs/recipe to resume it" >&2
    exit 1
fi
bash ../setup.sh
/usr/bin/python3 ../common/render_pdfs.py
# A stop (machine restart, session end) is resumed by running the same
# train.py command again: the run draws on as if unbroken.
nice -n 10 /usr/bin/python3 train.py --steps 1100 --batch 24 --lr 2e-3 --threads 1 --workers 1 --out runs/recipe
# Into the run's folder: evaluation.json holds the shipped graph's figures.
/usr/bin/python3 evaluate.py runs/recipe/last.pt ../.cache/pages/heldout runs/recipe/evaluation.json
