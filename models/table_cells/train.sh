#!/usr/bin/env bash
# The table cell detector from nothing, into runs/scratch (runs/last.pt is the
# shipped checkpoint and stays): the shipped run's five stages, its learning
# rates and the steps at which its data changed (LOG.md): no table enlarged,
# each brought to the net area-averaged and no side losses up to step 556;
# 50 / 25 / 25 % ruled, partly ruled and unruled tables up to step 2 150,
# then data.STYLE_MIX; stopped at step 4 455 (shipped before the business
# fine-tune), then its scores on the held-out and test tables. About an
# hour on three network threads and two data workers. Then the shipped
# fine-tune on business documents' tables beside the office ones, a new run
# from that step into runs/scratch-business (half an hour more), and its
# scores. Exporting replaces the shipped graph, so it is left to a
# deliberate commit:
#     /usr/bin/python3 export.py runs/scratch-business/last.pt
# SEED=N draws the net's first weights and the tables from another seed, into
# runs/scratch-seedN, to tell a recipe's run-to-run spread from a real gap
# (unset: the shipped run's seed, so the recipe replays it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
THREADS=${THREADS:-3}
# Idle network threads sleep instead of spinning: on shared cores a spinning
# team waits for its descheduled member, and a step of three threads took
# 10 s instead of 0.5 s (the work and its results are the same either way).
export OMP_WAIT_POLICY=PASSIVE
# The scoring below runs the net in PyTorch, which takes every core unless told.
export OMP_NUM_THREADS=$THREADS
RUN=runs/scratch${SEED:+-seed$SEED}
if [ -e "$RUN/last.pt" ]; then
    echo "$RUN/last.pt exists: this recipe starts from nothing; move it away first" >&2
    exit 1
fi
bash ../setup.sh
# Each stage resumes from runs/scratch/last.pt; after a stop, run the stage
# again: it draws on as if unbroken. The worker count and the data's steps
# stay the same throughout, since the data stream depends on them.
train() {
    nice -n 10 /usr/bin/python3 train.py --runs "$RUN" --batch 8 --threads "$THREADS" --workers 2 \
        --first-input-until 556 --side-losses-from 556 --early-mix-until 2150 ${SEED:+--seed "$SEED"} "$@"
}
# The first run's cosine to step 700 stopped at 477 and went on cut short to 560.
train --steps 700 --stop-at 477 --lr 2e-3 --warmup 100
train --steps 560 --stop-at 556 --lr 2e-3 --warmup 100
train --steps 1400 --restart 556 --lr 1e-3 --warmup 30
train --steps 2150 --restart 1400 --lr 6e-4 --warmup 20
train --steps 4850 --restart 2150 --lr 5e-4 --warmup 30 --stop-at 4455
nice -n 10 /usr/bin/python3 evaluate.py "$RUN/last.pt" 100 "$RUN/heldout.json"
nice -n 10 /usr/bin/python3 evaluate.py "$RUN/last.pt" 100 "$RUN/test.json" 474701
# 15 % of the tables cropped from the business documents' training split, at
# a low rate, since a larger share and rate (LOG.md) lost office tables. The
# shipped run's cosine ran to 6 455 until step 4 750, then was cut to 5 455.
fine() {
    nice -n 10 /usr/bin/python3 train.py --runs "$RUN-business" --init "$RUN/last.pt" --batch 8 --threads "$THREADS" \
        --workers 2 --restart 4455 --lr 1.5e-4 --warmup 50 --business-share 0.15 ${SEED:+--seed "$SEED"} "$@"
}
fine --steps 6455 --stop-at 4750
fine --steps 5455
nice -n 10 /usr/bin/python3 evaluate.py "$RUN-business/last.pt" 100 "$RUN-business/heldout.json"
nice -n 10 /usr/bin/python3 evaluate.py "$RUN-business/last.pt" 100 "$RUN-business/test.json" 474701
