#!/usr/bin/env python3
"""Trains the straightening model on the bank of bent pages (bank.py).

Targets (--target, kept in the checkpoint's config):
- "slope" (the recipe): the four slopes of the displacement at the 40 x 40
  points against those of the exact warp, plus the displacement they sum
  to against the warp itself;
- "field": the displacement at the points, plus its change from point to
  point at a larger weight (the bend itself).
Batches are fixed by the step (default_rng([SEED, step]) picks the scenes
and their mirroring), so a resumed run draws what an unbroken one would,
on a bank of the same number of shards. Resumes from <out>/last.pt;
`train.sh` is the recipe from nothing:
    nice -n 10 /usr/bin/python3 train.py --steps 1400 --shards 46 [--stop-at N]
"""
import argparse
import os
import sys

import numpy as np
import torch
import torch.nn.functional as F

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import bank  # noqa: E402
from net import COARSE, build, line_evidence, slopes_of  # noqa: E402
from training import Run  # noqa: E402

SEED = 108
SHAPE_WEIGHT = 10.0


def mirrored(picture, res):
    """A scene mirrored left to right: the picture's columns reversed, and
    the label with them, its x displacement turned round (the mirrored
    warp at x is the warp at 1 - x, mirrored)."""
    res = res[:, ::-1].copy()
    res[..., 0] = -res[..., 0]
    return np.ascontiguousarray(picture[:, ::-1]), res


class Bank:
    """The bank's first `shards` shards, memory-mapped; `batch(step, n)`
    gives the step's scenes, half of them mirrored left to right (the label
    mirrored with them: x becomes 1 - x, read from the mirrored column)."""

    def __init__(self, shards, folder=bank.FOLDER, first=0):
        self.x, self.res = [], []
        for k in range(first, first + shards):
            path = bank.shard_path(k, folder, "res")
            if not os.path.exists(path):
                raise SystemExit(f"bank shard {k} is missing: run bank.py --shards {first + shards}")
            self.res.append(np.load(path, mmap_mode="r"))
            self.x.append(np.load(bank.shard_path(k, folder, "x"), mmap_mode="r"))
        self.size = bank.SHARD * shards

    def get(self, index, mirror=False):
        k, i = divmod(int(index), bank.SHARD)
        x = self.x[k][i].astype(np.float32) / 255.0
        res = np.array(self.res[k][i], np.float32)
        if mirror:
            x, res = mirrored(x, res)
        rgba = np.concatenate([x, np.ones(x.shape[:2] + (1,), np.float32)], -1)
        return rgba, res

    def batch(self, step, n, seed=SEED):
        rng = np.random.default_rng([seed, step])
        picks = rng.integers(self.size, size=n)
        mirrors = rng.random(n) < 0.5
        got = [self.get(i, m) for i, m in zip(picks, mirrors)]
        x = torch.from_numpy(np.stack([g[0] for g in got]))
        res = torch.from_numpy(np.stack([g[1] for g in got])).permute(0, 3, 1, 2)
        return x, res


def label_points(res):
    """The label's displacement at the network's 40 x 40 points."""
    return F.interpolate(res, size=(COARSE, COARSE), mode="bilinear", align_corners=True)


def loss_of(net, x, res):
    """The training loss, and the bend error (the slopes' mean absolute
    error) over all points and weighted where text lines are.

    Slope target: the slopes' absolute error weighted by the line evidence
    each point has (a floor of a fifth of the mean keeps the others near
    their median), plus the summed displacement's error. Unweighted, the
    points where no line shows a slope (most of most pages) hold the loss
    at the identity: there the slope is a guess, and the absolute error's
    best guess is no bend."""
    truth = label_points(res)
    coarse, slopes = net.coarse(x)
    weight = line_evidence(x[..., :3].permute(0, 3, 1, 2))
    weight = (0.2 + weight / (weight.mean() + 1e-8))[:, None]
    off = slopes_of(coarse) - slopes_of(truth)
    errors = {"bend_error": off.abs().mean(), "line_bend_error": (off.abs() * weight).mean() / weight.mean()}
    if net.target == "slope":
        fit = ((slopes - slopes_of(truth)).abs() * weight).mean() / weight.mean()
        return fit + (coarse - truth).abs().mean(), errors
    fine = F.interpolate(coarse, size=res.shape[-2:], mode="bilinear", align_corners=True)
    error = fine - res
    along = (error[..., 1:] - error[..., :-1]).abs().mean() + (error[..., 1:, :] - error[..., :-1, :]).abs().mean()
    return error.abs().mean() + SHAPE_WEIGHT * along, errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=1400, help="length of the learning-rate schedule")
    ap.add_argument("--stop-at", type=int, default=0, help="stop at this step (0: the schedule's end)")
    ap.add_argument("--shards", type=int, default=46, help="bank shards to train on (fixes the stream)")
    ap.add_argument("--target", choices=("slope", "field"), default="slope")
    ap.add_argument("--plain", action="store_true", help="the picture alone, without the ink-orientation channels")
    ap.add_argument("--batch", type=int, default=12)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--out", default=os.path.join(HERE, "runs"))
    args = ap.parse_args()
    torch.manual_seed(SEED)
    torch.set_num_threads(args.threads)
    data = Bank(args.shards)
    config = {"width": 16, "target": args.target, "orient": not args.plain}
    net = build(config)
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    run = Run(args.out, net, opt, {"threads": args.threads}, config=config)
    kept = run.state.setdefault("shards", args.shards)
    if kept != args.shards:
        raise SystemExit(f"this run trains on {kept} shards; resume it with --shards {kept}")
    run.keep_average(0.998)
    net.train()
    stop = args.stop_at or args.steps
    running, bends = [], {}
    while run.step < stop:
        x, res = data.batch(run.step, args.batch)
        run.set_lr(args.lr, args.steps, warmup=100)
        loss, errors = loss_of(net, x, res)
        opt.zero_grad()
        loss.backward()
        opt.step()
        run.average()
        running.append(loss.item())
        for k, v in errors.items():
            bends.setdefault(k, []).append(v.item())
        if run.stepped(loss=np.mean(running), **{k: np.mean(v) for k, v in bends.items()}):
            running, bends = [], {}
    run.finish()


if __name__ == "__main__":
    main()
