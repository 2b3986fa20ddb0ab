#!/usr/bin/env python3
"""Trains the page geometry network on desk scenes drawn while it trains.

    nice -n 10 /usr/bin/python3 train.py --steps 2000 [--stop-at N]
    nice -n 10 /usr/bin/python3 train.py --out runs/phase2 --init runs/step2000.pt --start 2000 --steps 6000
    nice -n 10 /usr/bin/python3 train.py --out runs/phase4 --init runs/phase3/last.pt --start 11400 \
        --steps N --lr 7e-4 --warmup 0 --init-optimizer --linear [--scene-loss]
    nice -n 10 /usr/bin/python3 train.py --out runs/wide --init runs/phase4/last.pt --start S --steps N \
        --widen 1.5 --linear --scene-loss

Resumes from <out>/last.pt when it exists (saved every five minutes and at
the end); scenes are fixed by the batch's place in the run
(training.Stream), so a resumed run draws what an unbroken one would. A
later phase starts from another run's weights (--init) and warms up again
from its first step (--start) to its own cosine; with --init-optimizer it
also takes that run's optimiser moments, so that a lower peak needs no
warm-up (fresh moments make the first steps a full rate's jump). With
--widen the new phase starts from --init's weight average in a wider net
that computes what it computed (net.widened), with fresh moments and so
with a warm-up.
"""
import argparse
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
from net import GeometryNet, widened  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402
from training import Run, Stream, same_lr_schedule, same_options, stream_start  # noqa: E402

SEED = 95
LONG_SIDE = 320
# The outline is what the photo is cut along: its points count more.
OUTLINE_WEIGHT = 3.0
CHUNK = 1000  # a data lane's batches drawn from one seed
# Scenes drawn at a camera's size (--large): their cut at the second look
# holds detail a 320-pixel scene lacks. Receipts and cards, the kinds whose
# cut enlarges most and which miss most, are drawn more often there.
LARGE_SIDES = (960, 1280)
LARGE_KIND_CHANCES = (0.17, 0.14, 0.14, 0.2, 0.2, 0.15)


class Scenes:
    def __init__(self, batch, misses=None, large=0.0, large_kinds=LARGE_KIND_CHANCES):
        """misses: per kind, rows of how a first look misses the page's box
        (tools/first_look_misses.py); with them each scene is also looked at
        a second time, cut as the program cuts around such a box. large: the
        share of scenes drawn at a long side of LARGE_SIDES, of the kinds in
        data.KINDS' order by the chances large_kinds."""
        self.batch = batch
        self.misses = misses
        self.large = large
        self.large_kinds = np.float64(large_kinds) / np.sum(large_kinds)

    def begin(self, rng):
        torch.set_num_threads(1)
        import cv2
        cv2.setNumThreads(1)
        return PagePool(PdfPages("train"))

    def __call__(self, rng, pool, index):
        items = []
        for _ in range(self.batch // 4):
            if self.large and rng.random() < self.large:
                side = int(rng.integers(LARGE_SIDES[0], LARGE_SIDES[1] + 1))
                kind = data.KINDS[rng.choice(len(data.KINDS), p=self.large_kinds)]
                s = data.geometry_scene(rng, side, pool, kind)
            else:
                s = data.geometry_scene(rng, LONG_SIDE, pool)
            h, w = s.image.shape[:2]
            first = (data.model_input(s.image), data.canvas_grid(s.grid, w, h)) + data.dense_labels(s)
            second = None
            if self.misses:
                second = data.second_look(s, *data.missed_box(rng, s.grid, self.misses[s.kind]))
            # Each scene four times, mirrored across and upside down: drawing
            # is what costs. The canvas is centred, so a mirror negates u or
            # v of the frame; reversing the columns (rows) keeps the grid's
            # first column on the page's left (its first row at the top), and
            # the map's page coordinates turn with it. A scene with a second
            # look gives two mirrors of each look.
            for flip_x in (False, True):
                for flip_y in (False, True):
                    image, grid, uv, near = first if second is None or flip_x == flip_y else second
                    im, g, m, n = image, grid, uv, near
                    if flip_x:
                        im, g, n = im[:, ::-1], g[:, ::-1] * np.float32([-1, 1]), n[:, ::-1]
                        m = m[:, ::-1] * np.float32([-1, 1]) + np.float32([1, 0])
                    if flip_y:
                        im, g, n = im[::-1], g[::-1] * np.float32([1, -1]), n[::-1]
                        m = m[::-1] * np.float32([1, -1]) + np.float32([0, 1])
                    items.append(tuple(np.ascontiguousarray(a) for a in (im, g, m, n)) + (s.aspect,))
        images, grids, maps, nears, aspects = zip(*items)
        return (torch.from_numpy(np.stack(images)), torch.from_numpy(np.stack(grids)),
                torch.from_numpy(np.stack(maps)), torch.from_numpy(np.stack(nears)),
                torch.tensor(aspects, dtype=torch.float32))


def point_weights():
    w = torch.ones(data.GRID, data.GRID)
    w[0, :] = w[-1, :] = w[:, 0] = w[:, -1] = OUTLINE_WEIGHT
    return w / w.mean()


# The grid is read off the map at every other point while training (the
# map's loss covers the rest); the export reads all of them.
TRAIN_POINTS = (slice(None, None, 2), slice(None, None, 2))


def page_diagonals(grids):
    """[B]: each true page's diagonal (the mean of its two corner-to-corner
    distances, as the outline error is scored), in canvas widths."""
    return 0.5 * ((grids[:, 0, 0] - grids[:, -1, -1]).norm(dim=-1) + (grids[:, 0, -1] - grids[:, -1, 0]).norm(dim=-1))


def loss_terms(grid, uv, grids, maps, nears, weights, per_scene=False):
    """Grid and map loss of grid points read off the map ([B, P, 2] at
    TRAIN_POINTS) and the map's page coordinates ([B, H, W, 2]).

    By default the grid error is in canvas pixels and the map error is
    averaged over every counted cell of the batch, so a page counts by its
    size and area. The bar is a share of each page's diagonal, and the
    network misses by a few pixels at every size: per_scene scores each
    scene's grid error over its own diagonal (per cent of it: near the
    pixel figure for a page about 100 pixels across) and its map error as a
    mean over its own cells, so a card counts as much as a sheet."""
    true = grids[(slice(None),) + TRAIN_POINTS].reshape(grids.shape[0], -1, 2)
    w = weights[TRAIN_POINTS].reshape(1, -1)
    # In canvas widths times 144: canvas pixels of the network's input.
    err = (grid - true).abs().sum(-1) * 144
    cell_err = (uv - maps).abs().sum(-1) * nears
    if not per_scene:
        grid_loss = (err * w).mean()
        # Page coordinates in per cent of the page, where the map counts.
        map_loss = cell_err.sum() / nears.sum().clamp(min=1) * 100
        return grid_loss, map_loss, err.mean()
    share = err / (144 * page_diagonals(grids)).clamp(min=1.0).unsqueeze(1) * 100
    grid_loss = (share * w).mean()
    map_loss = (cell_err.sum((1, 2)) / nears.sum((1, 2)).clamp(min=1)).mean() * 100
    return grid_loss, map_loss, err.mean()


def loss_of(net, images, grids, maps, nears, weights, per_scene=False):
    dense = net.dense(images)
    points = net.points.view(data.GRID, data.GRID, 2)[TRAIN_POINTS].reshape(-1, 2)
    grid = net.grid_from(dense, points)
    uv = dense[:, :2].permute(0, 2, 3, 1)
    grid_loss, map_loss, mean_err = loss_terms(grid, uv, grids, maps, nears, weights, per_scene)
    near_loss = torch.nn.functional.binary_cross_entropy_with_logits(dense[:, 2], nears)
    return grid_loss + 0.5 * map_loss + near_loss, mean_err, map_loss


def start_width(args):
    """The width of the net a run goes on with: its own checkpoint's on
    resuming, else that of the run it starts from."""
    last = os.path.join(args.out, "last.pt")
    source = last if os.path.exists(last) else args.init
    return ((torch.load(source).get("config") or {}) if source else {}).get("width", 1.0)


def widened_start(args, width):
    """Writes --init's weight average widened by --widen (computing what it
    computes) into the run's folder, for the run to start from."""
    if not args.init or args.init_optimizer:
        raise SystemExit("--widen starts a new phase from --init, with fresh optimiser moments (they do not fit a wider net)")
    ck = torch.load(args.init)
    wide = width * args.widen
    path = os.path.join(args.out, "widened_init.pt")
    os.makedirs(args.out, exist_ok=True)
    torch.save({"model": widened(ck["ema"], wide), "state": ck["state"],
                "config": dict(ck.get("config") or {}, width=wide)}, path)
    return path, wide


def large_kind_chances(text):
    """--large-kinds' chances, one a kind, none negative, some above zero."""
    chances = tuple(float(v) for v in text.split(","))
    if len(chances) != len(data.KINDS) or min(chances) < 0 or sum(chances) <= 0:
        raise SystemExit(f"--large-kinds takes {len(data.KINDS)} chances ({', '.join(data.KINDS)}), none negative")
    return chances


def parse_args(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--steps", type=int, default=2000)
    ap.add_argument("--stop-at", type=int, default=None)
    ap.add_argument("--batch", type=int, default=16)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--workers", type=int, default=3)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--out", default=os.path.join(HERE, "runs"))
    ap.add_argument("--init", default="", help="a checkpoint whose weights a new run starts from")
    ap.add_argument("--start", type=int, default=0, help="the step this phase's schedule starts at")
    ap.add_argument("--warmup", type=int, default=200)
    ap.add_argument("--linear", action="store_true", help="read the grid off the map by local affine fits")
    ap.add_argument("--init-optimizer", action="store_true", help="take the optimiser's moments from --init too")
    ap.add_argument("--widen", type=float, default=None,
                    help="a new phase starts from --init's weight average widened this many times")
    ap.add_argument("--second-looks", default="",
                    help="first_look_misses.py's rows: half of each scene's inputs are the program's second look")
    ap.add_argument("--large", type=float, default=0.0,
                    help="the share of scenes drawn at a camera's size (LARGE_SIDES), for their cuts' detail")
    ap.add_argument("--large-kinds", default=",".join(str(c) for c in LARGE_KIND_CHANCES),
                    help="the large scenes' chances of each kind, in data.KINDS' order (scaled to sum to one)")
    ap.add_argument("--scene-loss", action="store_true",
                    help="each scene's loss as a share of its own page (see loss_terms)")
    return ap.parse_args(argv)


def main():
    args = parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(SEED)
    init, width = args.init, start_width(args)
    if args.widen and not os.path.exists(os.path.join(args.out, "last.pt")):
        init, width = widened_start(args, width)
    net = GeometryNet(width, linear=args.linear)
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    run = Run(args.out, net, opt, machine=dict(threads=args.threads, workers=args.workers),
              init=init, config=dict(width=width, batch=args.batch, steps=args.steps, lr=args.lr,
                                                            linear=args.linear, scene_loss=args.scene_loss))
    if args.init and args.init_optimizer and run.state.get("init", {}).get("step") == run.step:
        opt.load_state_dict(torch.load(args.init)["opt"])
    run.keep_average(0.998)
    new_phase = bool(args.init) and run.state.get("init", {}).get("step") == run.step
    if new_phase:
        run.state.pop("scene_loss", None)  # the loss is the phase's own choice
    # A resume goes on with the loss it started with.
    if run.state.setdefault("scene_loss", args.scene_loss) != args.scene_loss:
        raise SystemExit(f"this run was trained with scene_loss={run.state['scene_loss']}; resume it the same way")
    if new_phase:
        # A new phase draws a new stream (its own number of workers): begin
        # it at a chunk's start, or every lane first redraws and drops the
        # chunk's earlier batches (minutes of drawing).
        span = CHUNK * args.workers
        run.state["batches"] = -(-run.state.get("batches", run.step) // span) * span
    # Phases from here on keep their schedule: a resume must still end annealed at the phase's last step.
    schedule = same_lr_schedule(run, peak=args.lr, steps=args.steps, start=args.start, warmup=args.warmup)
    large_kinds = large_kind_chances(args.large_kinds)
    same_options(run, second_looks=os.path.basename(args.second_looks), large=args.large,
                 large_kinds=list(large_kinds))
    scenes = Scenes(args.batch, json.load(open(args.second_looks))["misses"] if args.second_looks else None,
                    args.large, large_kinds)
    stream = Stream([SEED, LONG_SIDE], args.workers, stream_start(run, args.workers), scenes, scenes.begin,
                    chunk=CHUNK)
    loader = torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers, prefetch_factor=4,
                                         persistent_workers=True)
    weights = point_weights()
    stop = min(args.stop_at or args.steps, args.steps)
    net.train()
    sums = np.zeros(3)
    count = 0
    for images, grids, maps, nears, aspects in loader:
        if run.step >= stop:
            break
        run.set_lr(**schedule)
        loss, mean_err, map_err = loss_of(net, images, grids, maps, nears, weights, args.scene_loss)
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(net.parameters(), 5.0)
        opt.step()
        run.average()
        sums += [loss.item(), mean_err.item(), map_err.item()]
        count += 1
        if run.stepped(loss=sums[0] / count, point_px=sums[1] / count, map_pct=sums[2] / count):
            sums[:] = 0
            count = 0
    run.finish()


if __name__ == "__main__":
    main()
