#!/usr/bin/env python3
"""Draws a fixed bank of training scenes to disk, in shards of 200: a scene
costs about 0.13 s of CPU and the network reads one in a few milliseconds,
so training from a bank goes several times faster than drawing each batch
afresh, and a bank drawn once serves every run and every experiment.

Shard k is drawn from default_rng([SEED, k]) with its own page pool, so a
shard is the same whoever draws it, in whatever order; the bank is fixed by
its seed and its number of shards. Shard k is two arrays: "k.x.npy" (the
contract pictures, uint8, N x 320 x 320 x 3) and "k.res.npy" (the label
minus the identity at 80 x 80 points, float32: the warps are smooth and the
network's field is 40 x 40), read memory-mapped by the training.
    /usr/bin/python3 bank.py --shards 40 [--jobs 8]
"""
import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))

SEED = 1080
SHARD = 200
FOLDER = os.path.join(HERE, "..", ".cache", "straighten_bank")


LABEL = 80


def shard_path(k, folder=FOLDER, array="x"):
    return os.path.join(folder, f"{k:04d}.{array}.npy")


def draw_shard(k, folder=FOLDER):
    import cv2
    cv2.setNumThreads(1)
    import data
    path = shard_path(k, folder, "res")
    if os.path.exists(path):
        return path
    rng = np.random.default_rng([SEED, k])
    pool = data.pool()
    identity = data.forward(None, LABEL)
    xs, res = [], []
    for _ in range(SHARD):
        s = data.sample(rng, pool)
        xs.append(np.clip(np.rint(s["x"] * 255), 0, 255).astype(np.uint8))
        res.append(data.forward(s["d"], LABEL) - identity)
    # The label is written last and under another name, then renamed: a
    # shard whose label exists is whole.
    np.save(shard_path(k, folder, "x"), np.stack(xs))
    np.save(path + ".part.npy", np.stack(res))
    os.replace(path + ".part.npy", path)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shards", type=int, required=True)
    ap.add_argument("--first", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--folder", default=FOLDER)
    args = ap.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    todo = range(args.first, args.shards)
    if args.jobs <= 1:
        for k in todo:
            print(draw_shard(k, args.folder), flush=True)
        return
    with ProcessPoolExecutor(args.jobs) as ex:
        for path in ex.map(draw_shard, todo, [args.folder] * len(todo)):
            print(path, flush=True)


if __name__ == "__main__":
    main()
