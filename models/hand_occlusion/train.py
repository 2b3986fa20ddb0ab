#!/usr/bin/env python3
"""Trains the finger mask on pages drawn as it goes (data.py, training
manuals and text). Batches are fixed by their place in the run
(training.Stream), so a stopped run resumed with the same command and the
same --workers draws on as if unbroken; it stops at a step, never on the
clock. Resumes from <out>/last.pt; a later phase starts from an earlier
one's weights (--init, its step count going on, its schedule from --start)
and draws the batches after the earlier phase's. `train.sh` is the recipe
from nothing:
    OMP_WAIT_POLICY=PASSIVE nice -n 10 /usr/bin/python3 train.py --steps 1800 [--stop-at N]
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

import data  # noqa: E402
from net import build, widened  # noqa: E402
from pages import PdfPages  # noqa: E402
from training import Run, Stream, same_options, stream_start, worker_setup  # noqa: E402

SEED = 7108


def loss_of(net, x, y, per_page=False, weight=None):
    """Cross-entropy, plus a soft Dice over the batch's fingers: the pixels
    of a finger are few against the page, and the edge of the mask is what
    the overlap figure measures. per_page: the Dice of each page with
    fingers, averaged, so that a small or faint finger weighs as much as a
    large dark one (the figure is a mean over pages). weight (one a page,
    with per_page): both terms as means over pages weighted so, to make the
    pages of a band the network learns last count more without drawing
    them more often (which takes pages from the other bands)."""
    logits = net.logits(x)
    p = torch.sigmoid(logits)
    if weight is None:
        bce = F.binary_cross_entropy_with_logits(logits, y)
    else:
        bce = (F.binary_cross_entropy_with_logits(logits, y, reduction="none").mean((1, 2, 3)) * weight).sum() \
            / weight.sum()
    if per_page or weight is not None:
        inter, total = (p * y).sum((1, 2, 3)), (p + y).sum((1, 2, 3))
        fingers = y.sum((1, 2, 3)) > 0
        pages = (1 - (2 * inter + 1) / (total + 1))[fingers]
        if not fingers.any():
            dice = bce * 0
        elif weight is None:
            dice = pages.mean()
        else:
            dice = (pages * weight[fingers]).sum() / weight[fingers].sum()
    else:
        dice = 1 - (2 * (p * y).sum() + 1) / (p.sum() + y.sum() + 1)
    return bce + 0.5 * dice, hit_iou(logits, y)


def hit_iou(logits, y):
    with torch.no_grad():
        hit = (logits > 0).float()
        return (hit * y).sum() / ((hit + y).clamp(max=1).sum() + 1e-6)


def band_weights(text, option):
    """Six non-negative weights, very light to very dark (None: not given)."""
    if not text:
        return None
    w = [float(v) for v in text.split(",")]
    if len(w) != len(data.hands.BAND_NAMES) or min(w) < 0 or sum(w) <= 0:
        raise SystemExit(f"{option} takes {len(data.hands.BAND_NAMES)} non-negative weights")
    return w


def band_share(text):
    """--band-share as probabilities (None: every band equally often)."""
    w = band_weights(text, "--band-share")
    return None if w is None else [v / sum(w) for v in w]


def page_weights(bands, loss_weight):
    """Each page's weight in the loss: its band's, 1 without digits."""
    by_band = dict(zip(data.hands.BAND_NAMES, loss_weight))
    return torch.tensor([by_band.get(b, 1.0) for b in bands], dtype=torch.float32)


def widened_start(args, config):
    """Writes --init's weight average carried into the net of `config`
    (wider, and with the fine stage if asked; net.widened: it computes what
    the average computed) into the run's folder, for the phase to start
    from. Its optimiser starts afresh: the narrow net's moments do not fit."""
    if not args.init or args.init_optimiser:
        raise SystemExit("--widen starts a new phase from --init's weights, without its optimiser (--init-optimiser)")
    ck = torch.load(args.init)
    kept = ck.get("config") or {}
    if kept.get("fine") or kept.get("width", 8) > config["width"]:
        raise SystemExit(f"--widen makes a net wider than {args.init}'s ({kept}), not narrower")
    path = os.path.join(args.out, "widened_init.pt")
    os.makedirs(args.out, exist_ok=True)
    torch.save({"model": widened(ck.get("ema") or ck["model"], config["width"], config["fine"]),
                "state": ck["state"], "config": config}, path)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=3000, help="length of the learning-rate schedule")
    ap.add_argument("--stop-at", type=int, default=0, help="stop at this step (0: the schedule's end)")
    ap.add_argument("--batch", type=int, default=8)
    ap.add_argument("--width", type=int, default=8)
    ap.add_argument("--fine", action="store_true", help="a stage at the proxy's own size (net.py)")
    ap.add_argument("--widen", action="store_true", help="a new phase starts from --init's weight average "
                    "carried into the net of --width (and --fine)")
    ap.add_argument("--lr", type=float, default=3e-3)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--workers", type=int, default=2)
    ap.add_argument("--out", default=os.path.join(HERE, "runs"))
    ap.add_argument("--init", default="", help="start a new phase from this checkpoint's weights")
    ap.add_argument("--start", type=int, default=0, help="the step this phase's schedule starts at")
    ap.add_argument("--per-page-dice", action="store_true", help="the Dice term per page with fingers")
    ap.add_argument("--band-share", default="", help="draw weights of the skin bands, very light to very dark "
                    "(six numbers, comma-separated; default: equally often)")
    ap.add_argument("--init-optimiser", action="store_true", help="with --init, go on with its optimiser's moments")
    ap.add_argument("--band-loss", default="", help="with --per-page-dice, the loss weight of a page of each skin "
                    "band, very light to very dark (six numbers; default: every page alike)")
    args = ap.parse_args()
    loss_weight = band_weights(args.band_loss, "--band-loss")
    if loss_weight is not None and not args.per_page_dice:
        raise SystemExit("--band-loss weighs pages: it goes with --per-page-dice")
    torch.manual_seed(SEED)
    torch.set_num_threads(args.threads)
    pdf = PdfPages("train")
    if not len(pdf):
        raise SystemExit("no rendered training pages: run ../common/render_pdfs.py")
    # A net without the fine stage keeps the config it always had.
    config = dict({"width": args.width}, **({"fine": True} if args.fine else {}))
    net = build(config)
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    fresh = not os.path.exists(os.path.join(args.out, "last.pt"))
    init = widened_start(args, dict(config, fine=args.fine)) if args.widen and fresh else args.init
    run = Run(args.out, net, opt, {"threads": args.threads, "workers": args.workers}, init=init,
              config=config)
    first = stream_start(run, args.workers)
    if fresh and args.init and args.init_optimiser:
        opt.load_state_dict(torch.load(args.init)["opt"])
        run.state["init"]["optimiser"] = True
    share = band_share(args.band_share)
    # The share changes the stream, the loss weights what is learnt.
    same_options(run, band_share=share, band_loss=loss_weight)
    run.keep_average(0.995)

    def draw(rng, pool, g):
        x, y, bands = data.batch(rng, pool, args.batch, share, with_bands=True)
        w = None if loss_weight is None else page_weights(bands, loss_weight)
        return torch.from_numpy(x), torch.from_numpy(y.astype(np.float32))[:, None], w

    stream = Stream(SEED, args.workers, first, draw, begin=lambda rng: data.pool_for(pdf), chunk=50)
    loader = torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers,
                                         worker_init_fn=worker_setup, prefetch_factor=2)
    net.train()
    stop = args.stop_at or args.steps
    losses, ious = [], []
    for x, y, w in loader:
        if run.step >= stop:
            break
        run.set_lr(args.lr, args.steps, start=args.start, warmup=100)
        loss, iou = loss_of(net, x, y, args.per_page_dice, w)
        opt.zero_grad()
        loss.backward()
        opt.step()
        run.average()
        losses.append(loss.item())
        ious.append(iou.item())
        if run.stepped(loss=np.mean(losses), iou=np.mean(ious)):
            losses, ious = [], []
    run.finish()


if __name__ == "__main__":
    main()
