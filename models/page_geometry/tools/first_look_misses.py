#!/usr/bin/env python3
"""How a net's first look misses the page's box on training scenes (drawn
from the training pages, a seed of their own, never the validation set):
for each scene, the first grid's box against the true grid's box as the
centre's shift over the true box's size and the log of the size ratio, x
then y. The second look is cut around that box, so training on second looks
draws its boxes from these rows (data.missed_box).

    /usr/bin/python3 tools/first_look_misses.py runs/phase7/last.pt first_look_misses.json [--per-kind 50]
        [--long-side 1280 --workers 3]
"""
import argparse
import json
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common"))

import data  # noqa: E402
from net import from_checkpoint  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402

SEED = 9508
LONG_SIDE = 320


def box_miss(found, truth):
    """found and truth: grids in photo pixels. [dx, dy, log gx, log gy]."""
    f, t = found.reshape(-1, 2), truth.reshape(-1, 2)
    flo, fhi, tlo, thi = f.min(0), f.max(0), t.min(0), t.max(0)
    size = np.maximum(thi - tlo, 1.0)
    shift = ((flo + fhi) - (tlo + thi)) / 2 / size
    grow = np.log(np.maximum(fhi - flo, 1.0) / size)
    return [float(v) for v in np.concatenate([shift, grow])]


_POOL = {}


def _scene(job):
    """One training scene (kind index, index, long side, fresh): its photo
    and grid. fresh: the scene draws its own pages, so that it does not
    depend on which scenes a worker drew before it."""
    cv2.setNumThreads(1)
    k, i, side, fresh = job
    if "pool" not in _POOL:
        _POOL["pdf"] = PdfPages("train")
        _POOL["pool"] = PagePool(_POOL["pdf"])
    pool = PagePool(_POOL["pdf"], fresh=1.0) if fresh else _POOL["pool"]
    s = data.geometry_scene(np.random.default_rng([SEED, k, i]), side, pool, data.KINDS[k])
    return s.image, s.grid


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model")
    ap.add_argument("out")
    ap.add_argument("--per-kind", type=int, default=50)
    ap.add_argument("--long-side", type=int, default=LONG_SIDE, help="the scenes' long side")
    ap.add_argument("--workers", type=int, default=1,
                    help="processes drawing the scenes; with more than one each scene draws its own pages")
    args = ap.parse_args()
    torch.set_num_threads(2)
    cv2.setNumThreads(2)
    net = from_checkpoint(torch.load(args.model))
    misses = {}
    if args.workers > 1:
        import multiprocessing
        pool = multiprocessing.get_context("fork").Pool(args.workers)
        draw = pool.imap
    else:
        draw = map
    for k, kind in enumerate(data.KINDS):
        rows = misses.setdefault(kind, [])
        for image, grid in draw(_scene, [(k, i, args.long_side, args.workers > 1) for i in range(args.per_kind)]):
            h, w = image.shape[:2]
            with torch.no_grad():
                canvas = net(torch.from_numpy(data.model_input(image)[None]))[0][0].numpy()
            rows.append([round(v, 5) for v in box_miss(data.photo_grid(canvas, w, h), grid)])
        a = np.abs(np.array(rows))
        print(f"{kind:9s} n {len(rows)}  median |shift| {np.median(a[:, :2]):.4f}  median |log size| "
              f"{np.median(a[:, 2:]):.4f}  90th {np.percentile(a[:, :2], 90):.4f} {np.percentile(a[:, 2:], 90):.4f}",
              flush=True)
    json.dump(dict(model=os.path.basename(os.path.dirname(args.model)), seed=SEED, long_side=args.long_side,
                   columns=["shift_x", "shift_y", "log_size_x", "log_size_y"], misses=misses),
              open(args.out, "w"), separators=(",", ":"))


if __name__ == "__main__":
    main()
