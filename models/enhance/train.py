#!/usr/bin/env python3
"""Trains the illumination model, or with --model black the black-level
pair, on pages lit (and washed out) while it trains (data.py).

Illumination: the mean absolute error of the log light at the network's
40 x 40 field, against the area-averaged true light (the program divides by
the field, so a relative error is what a user sees), taken apart: the
light's shape across the page (the error less its page mean per channel),
weighted up where no paper shows, and its overall level and colour at half
the weight. How bright the light was overall and how bright the paper is
cannot be told apart in one picture; an error of level that dominated the
loss would slow the learning of the shape. With --smooth, the steps of the
error from cell to cell are added: a fine field that copies the page's
text and rules into the light leaves them on the divided paper, while a
true shadow's edge is in the label as well and costs nothing. With --paper,
the divided photo's paper tone against the unlit page's is added (the
field's level over the paper, which the paper spread alone would reward
setting too dark, blowing the paper out); with --ema, a running average of
the weights is kept in the checkpoint, and evaluation and export use it. Black level (pages of
black.py): the gate's logistic loss (washed out or not) and the map's
absolute error on every page (on dark pages the map should say 0, so a gate
that opens wrongly does little harm). Resumes from <out>/last.pt and draws on as an unbroken run would;
`train.sh` is the recipe from nothing:
    nice -n 10 /usr/bin/python3 train.py --steps 1600 [--stop-at N]
    nice -n 10 /usr/bin/python3 train.py --cells 80 --smooth 3 --init <run> --start <its step> --steps N --out runs/<new>
    nice -n 10 /usr/bin/python3 train.py --cells 80 --paper 1 --ema 0.998 --init <run> --start <its step> --steps N --out runs/<new>
    nice -n 10 /usr/bin/python3 train.py --model black --out runs/black --steps 1500 --workers 1 --threads 1
"""
import argparse
import os
import sys

import cv2
import numpy as np
import torch
import torch.nn.functional as F

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import black  # noqa: E402
import data  # noqa: E402
from net import BlackLevel, Illumination, load  # noqa: E402
from training import Run, Stream, same_options, stream_start, worker_setup  # noqa: E402

SEED = 97
INK_WEIGHT = 3.0
# The light's overall level and colour per page: half the weight of its
# shape. Part of it one picture cannot tell from the paper's own tone.
LEVEL_WEIGHT = 0.5
# The map's error (levels 0..0.5) against the gate's logistic loss.
MAP_WEIGHT = 10.0
MODELS = {"illumination": Illumination, "black": BlackLevel}


def draw(size, model):
    def one(rng, pool, index):
        x, y = black.batch(rng, pool, size) if model == "black" else data.batch(rng, pool, size)
        return torch.from_numpy(x), torch.from_numpy(y)
    return one



def loss_of(net, x, y, smooth=0.0, paper=0.0):
    if isinstance(net, BlackLevel):
        score, level = net.heads(x)
        washed = y[:, black.CELLS, 0]
        gate = F.binary_cross_entropy_with_logits(-score[:, 0], washed)
        return gate + MAP_WEIGHT * (level - y[:, :black.CELLS]).abs().mean()
    pred = net.log_field(x[..., :3].permute(0, 3, 1, 2))
    pooled = F.adaptive_avg_pool2d(y.permute(0, 3, 1, 2), pred.shape[-2:])
    error = pred - torch.log(pooled[:, :3])
    # Where no paper shows, a field that dims with the picture brightens it:
    # the light there is weighted up, so the net carries the light across
    # pictures and stamps from the paper round them.
    weight = 1.0 + INK_WEIGHT * pooled[:, 3:4]
    level = error.mean((2, 3), keepdim=True)
    shape = ((error - level).abs() * weight).sum((1, 2, 3)) / (weight.sum((1, 2, 3)) * 3)
    loss = shape.mean() + LEVEL_WEIGHT * level.abs().mean()
    if smooth:
        grey = error.mean(1)  # the colour is one per page: its steps are the grey's
        steps = (grey[:, 1:] - grey[:, :-1]).abs().mean() + (grey[:, :, 1:] - grey[:, :, :-1]).abs().mean()
        loss = loss + smooth * steps
    if paper:
        loss = loss + paper * paper_tone(pred, x, y).mean()
    return loss


def paper_tone(pred, x, y):
    """Per page and channel, how far the photo divided by the field leaves
    its paper from the unlit page's paper: the mean log difference over the
    plain paper, taken at the contract's size as the program divides. Not
    clamped at white: a field too dark, which blows the paper out and so
    evens it, must still be pulled up. The paper is shrunk by two pixels,
    since the camera's blur darkens the paper next to the ink."""
    field = F.interpolate(pred, size=x.shape[1:3], mode="bilinear", align_corners=False)
    photo = torch.log(x[..., :3].permute(0, 3, 1, 2).clamp(min=1 / 255))
    unlit = torch.log(y[..., 4:7].permute(0, 3, 1, 2).clamp(min=1 / 255))
    plain = -F.max_pool2d(-(1 - y[..., 3:4].permute(0, 3, 1, 2)), 5, 1, 2)
    off = ((photo - field - unlit) * plain).sum((2, 3)) / plain.sum((2, 3)).clamp(min=1)
    return off.abs()


def start_point(path):
    """A new phase starts from the weights its checkpoint ships: their
    running average when that run kept one (what was scored and chosen)."""
    ck = load(path)
    ck["model"] = ck.get("ema") or ck["model"]
    return path, ck


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=1000, help="length of the learning-rate schedule")
    ap.add_argument("--stop-at", type=int, default=0, help="stop at this step (0: the schedule's end)")
    ap.add_argument("--workers", type=int, default=2)
    ap.add_argument("--batch", type=int, default=12)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--model", choices=sorted(MODELS), default="illumination")
    ap.add_argument("--cells", type=int, choices=(40, 80), default=40, help="the illumination field's grid")
    ap.add_argument("--smooth", type=float, default=0.0, help="weight of the field's steps the light has not")
    ap.add_argument("--paper", type=float, default=0.0, help="weight of the divided page's paper tone against the unlit page's")
    ap.add_argument("--ema", type=float, default=0.0, help="keep a running average of the weights with this decay (0: none)")
    ap.add_argument("--init", default="", help="start a new run from this checkpoint's weights")
    ap.add_argument("--start", type=int, default=0, help="with --init: the step its schedule starts from")
    ap.add_argument("--out", default=os.path.join(HERE, "runs"))
    args = ap.parse_args()
    torch.manual_seed(SEED)
    torch.set_num_threads(args.threads)
    cv2.setNumThreads(1)
    net = Illumination(cells=args.cells) if args.model == "illumination" else BlackLevel()
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    config = {"model": args.model, "width": 16, "cells": args.cells, "smooth": args.smooth, "paper": args.paper}
    run = Run(args.out, net, opt, {"threads": args.threads}, init=start_point(args.init) if args.init else "",
              config=config)
    same_options(run, smooth=args.smooth, start=args.start, paper=args.paper, ema=args.ema)
    run.keep_average(args.ema)
    stream = Stream(SEED, args.workers, stream_start(run, args.workers), draw(args.batch, args.model),
                    lambda rng: data.pool(fresh=0.1 if args.model == "black" else 0.2))
    data_iter = iter(torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers,
                                                 prefetch_factor=4, worker_init_fn=worker_setup,
                                                 generator=torch.Generator()))
    net.train()
    stop = args.stop_at or args.steps
    running = []
    while run.step < stop:
        x, y = next(data_iter)
        run.set_lr(args.lr, args.steps, start=args.start, warmup=50)
        loss = loss_of(net, x, y, args.smooth, args.paper)
        opt.zero_grad()
        loss.backward()
        opt.step()
        run.average()
        running.append(loss.item())
        if run.stepped(loss=np.mean(running)):
            running = []
    run.finish()


if __name__ == "__main__":
    main()
