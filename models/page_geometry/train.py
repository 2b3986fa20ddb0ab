#!/usr/bin/env python3
"""Trains the page geometry network on desk scenes drawn while it trains.

    nice -n 10 /usr/bin/python3 train.py --steps 5000 [--stop-at N]

Resumes from runs/last.pt when it exists (saved every five minutes and at
the end); scenes are fixed by the batch's place in the run
(training.Stream), so a resumed run draws what an unbroken one would.
"""
import argparse
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
from net import GeometryNet  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402
from training import Run, Stream, stream_start  # noqa: E402

SEED = 95
LONG_SIDE = 320
# The outline is what the photo is cut along: its points count more.
OUTLINE_WEIGHT = 3.0


class Scenes:
    def __init__(self, batch):
        self.batch = batch

    def begin(self, rng):
        torch.set_num_threads(1)
        import cv2
        cv2.setNumThreads(1)
        return PagePool(PdfPages("train"))

    def __call__(self, rng, pool, index):
        images, grids, aspects = [], [], []
        for _ in range(self.batch // 2):
            s = data.geometry_scene(rng, LONG_SIDE, pool)
            h, w = s.image.shape[:2]
            image, grid = data.model_input(s.image), data.canvas_grid(s.grid, w, h)
            # Each scene twice, once mirrored: drawing is what costs. The
            # canvas is centred, so mirroring negates u; reversing the
            # columns keeps the grid's first column on the page's left.
            images += [image, np.ascontiguousarray(image[:, ::-1])]
            grids += [grid, np.ascontiguousarray(grid[:, ::-1] * np.float32([-1, 1]))]
            aspects += [s.aspect, s.aspect]
        return (torch.from_numpy(np.stack(images)), torch.from_numpy(np.stack(grids)),
                torch.tensor(aspects, dtype=torch.float32))


def point_weights():
    w = torch.ones(data.GRID, data.GRID)
    w[0, :] = w[-1, :] = w[:, 0] = w[:, -1] = OUTLINE_WEIGHT
    return w / w.mean()


def loss_of(grid, aspect, true_grid, true_aspect, weights):
    # In canvas widths times 144: canvas pixels of the network's input.
    err = (grid - true_grid).abs().sum(-1) * 144
    grid_loss = (err * weights).mean()
    aspect_loss = (torch.log(aspect) - torch.log(true_aspect)).abs().mean()
    return grid_loss + aspect_loss, err.mean()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=5000)
    ap.add_argument("--stop-at", type=int, default=None)
    ap.add_argument("--batch", type=int, default=32)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--out", default=os.path.join(HERE, "runs"))
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(SEED)
    net = GeometryNet()
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    run = Run(args.out, net, opt, machine=dict(threads=args.threads, workers=args.workers),
              config=dict(width=1.0, batch=args.batch, steps=args.steps, lr=args.lr))
    run.keep_average(0.998)
    scenes = Scenes(args.batch)
    stream = Stream([SEED, LONG_SIDE], args.workers, stream_start(run, args.workers), scenes, scenes.begin,
                    chunk=50)
    loader = torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers, prefetch_factor=4,
                                         persistent_workers=True)
    weights = point_weights()
    stop = min(args.stop_at or args.steps, args.steps)
    net.train()
    sums = np.zeros(2)
    count = 0
    for images, grids, aspects in loader:
        if run.step >= stop:
            break
        run.set_lr(args.lr, args.steps, warmup=300)
        grid, aspect = net(images)
        loss, mean_err = loss_of(grid, aspect, grids, aspects, weights)
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(net.parameters(), 5.0)
        opt.step()
        run.average()
        sums += [loss.item(), mean_err.item()]
        count += 1
        if run.stepped(loss=sums[0] / count, point_px=sums[1] / count):
            sums[:] = 0
            count = 0
    run.finish()


if __name__ == "__main__":
    main()
