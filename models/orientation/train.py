#!/usr/bin/env python3
"""Trains the document orientation classifier on pages drawn while it trains.

Each sample: a page (real manual page or drawn page), sometimes made to look
photographed and flattened (skew, light, blur, noise, JPEG, a strip of desk),
turned by a random quarter turn, one of the program's views of it, and that
view's tensor. Resumes from runs/last.pt and draws on as an unbroken run
would; `train.sh` is the recipe from nothing:
    nice -n 10 /usr/bin/python3 train.py --steps 1100 [--stop-at N]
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

from net import OrientNet  # noqa: E402
from degrade import FLATTENED, degrade  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402
from training import Run, Stream, stream_start, worker_setup  # noqa: E402
from views import NAMES, ink_weight, tensor, turn, view  # noqa: E402

SEED = 36
# Text-bearing pages only: a blank page gives the program no view to vote.
WEIGHTS = [0.45, 0.25, 0.07, 0.08, 0.06, 0.05, 0.04, 0.0]


def photographed(rng, page):
    """A flattened photo or a scan rather than a clean render."""
    return degrade(rng, page, FLATTENED)


def rescale(rng, page):
    """Pages reach the program at many resolutions; the classifier sees a
    view whose short side is 256, so more than about 2.5 times that is lost
    work here."""
    h, w = page.shape[:2]
    s = rng.uniform(300, 800) / min(h, w)
    return cv2.resize(page, (max(32, int(w * s)), max(32, int(h * s))),
                      interpolation=cv2.INTER_AREA if s < 1 else cv2.INTER_LINEAR)


def sample(rng, pool):
    while True:
        page, _ = pool.get(rng, weights=WEIGHTS)
        page = rescale(rng, page)
        if rng.random() < 0.5:
            page = photographed(rng, page)
        k = int(rng.integers(4))
        turned = turn(page, k)
        name = NAMES[rng.choice(6, p=[0.2, 0.25, 0.14, 0.14, 0.135, 0.135])]
        v = view(turned, name)
        if v is None or ink_weight(v) < 0.03:
            continue
        t = tensor(v)
        if t is not None:
            return t, k


def pool(rng):
    return PagePool(PdfPages("train"), fresh=0.2, size=24)


def batch(size):
    def draw(rng, pages, index):
        views = [sample(rng, pages) for _ in range(size)]
        return torch.from_numpy(np.stack([t for t, _ in views])), torch.tensor([k for _, k in views])
    return draw



def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=1100, help="length of the learning-rate schedule")
    ap.add_argument("--stop-at", type=int, default=0, help="stop at this step (0: the schedule's end)")
    ap.add_argument("--workers", type=int, default=1)
    ap.add_argument("--batch", type=int, default=24)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--out", default="runs", help="the run's folder, below this one")
    args = ap.parse_args()
    torch.manual_seed(SEED)
    torch.set_num_threads(args.threads)
    cv2.setNumThreads(1)
    net = OrientNet().to(memory_format=torch.channels_last)
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    run = Run(os.path.join(HERE, args.out), net, opt, {"threads": args.threads})
    stream = Stream(SEED, args.workers, stream_start(run, args.workers), batch(args.batch), pool)
    # Its own generator: the loader's seed draw would move dropout's on resuming.
    data = iter(torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers, prefetch_factor=4,
                                            worker_init_fn=worker_setup, generator=torch.Generator()))

    net.train()
    stop = args.stop_at or args.steps
    running, correct, seen = [], 0, 0
    while run.step < stop:
        x, y = next(data)
        x = x.to(memory_format=torch.channels_last)
        run.set_lr(args.lr, args.steps)
        logits = net(x)
        loss = F.cross_entropy(logits, y, label_smoothing=0.05)
        opt.zero_grad()
        loss.backward()
        opt.step()
        running.append(loss.item())
        correct += int((logits.argmax(1) == y).sum())
        seen += len(y)
        if run.stepped(loss=np.mean(running), acc=correct / seen):
            running, correct, seen = [], 0, 0
    run.finish()

if __name__ == "__main__":
    main()
