#!/usr/bin/env python3
"""Trains the straightening model on bent pages drawn while it trains
(data.py). Loss: the mean absolute error of the backward grid against the
exact warp, the error's change along the rows and down the columns at a
larger weight (the bend itself: what leaves a straightened line curved,
where the warp's overall offset, which one picture often cannot tell,
does not count).
Resumes from <out>/last.pt and draws on as an unbroken run would; `train.sh`
is the recipe from nothing:
    nice -n 10 /usr/bin/python3 train.py --steps 3200 [--stop-at N]
"""
import argparse
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
from net import Straighten  # noqa: E402
from training import Run, Stream, stream_start, worker_setup  # noqa: E402

SEED = 108
SHAPE_WEIGHT = 10.0


def draw(size):
    def one(rng, pool, index):
        x, y = data.batch(rng, pool, size)
        return torch.from_numpy(x), torch.from_numpy(y)
    return one



def loss_of(net, x, y):
    error = net.field(x) - y
    along = (error[:, :, 4:] - error[:, :, :-4]).abs().mean() + (error[:, 4:] - error[:, :-4]).abs().mean()
    return error.abs().mean() + SHAPE_WEIGHT * along, along


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=3200, help="length of the learning-rate schedule")
    ap.add_argument("--stop-at", type=int, default=0, help="stop at this step (0: the schedule's end)")
    ap.add_argument("--workers", type=int, default=2)
    ap.add_argument("--batch", type=int, default=12)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--out", default=os.path.join(HERE, "runs"))
    args = ap.parse_args()
    torch.manual_seed(SEED)
    torch.set_num_threads(args.threads)
    cv2.setNumThreads(1)
    net = Straighten()
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    run = Run(args.out, net, opt, {"threads": args.threads, "workers": args.workers}, config={"width": 16})
    run.keep_average(0.998)
    stream = Stream(SEED, args.workers, stream_start(run, args.workers), draw(args.batch), lambda rng: data.pool())
    data_iter = iter(torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers,
                                                 prefetch_factor=4, worker_init_fn=worker_setup,
                                                 generator=torch.Generator()))
    net.train()
    stop = args.stop_at or args.steps
    running, shape_error = [], []
    while run.step < stop:
        x, y = next(data_iter)
        run.set_lr(args.lr, args.steps, warmup=100)
        loss, err = loss_of(net, x, y)
        opt.zero_grad()
        loss.backward()
        opt.step()
        run.average()
        running.append(loss.item())
        shape_error.append(err.item())
        if run.stepped(loss=np.mean(running), shape_error=np.mean(shape_error)):
            running, shape_error = [], []
    run.finish()


if __name__ == "__main__":
    main()
