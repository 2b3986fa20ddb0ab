#!/usr/bin/env python3
"""Whether small pages miss for the input's size: each validation scene
(evaluate.draw_set) is looked at twice. The first look is the program's
(the whole photo on the canvas); the second feeds the network the photo
again, cut around the page the first look found and scaled so that the
page's box spans `--fill` of the canvas, and maps its grid back. If the
pixels of the 144 x 192 input are the limit, the second look's error falls
on small pages by about the zoom; if the label or the training's weighting
of small pages were, it would not. By kind and page-size band (diagonal in
canvas pixels of the first look), with bootstrap se and the paired change.

With --box the second look is cut as the program cuts it
(documentRaster::cutAreaInput, data.cut_box): each canvas pixel the mean of
the photo over a box of the canvas pixel's size (bilinear where that is at
most 1.5 photo pixels), the photo's border carried on, no rounding to bytes.
The column "program" keeps the first look where the cut would not enlarge
the page (zoom <= 1), as the program does.

A graph (.onnx) is run as exported, in the program's runtime: the shipped
graph with --mirrors 4 reads as the program does, a graph exported with its
mirrors inside with --mirrors 1.

    /usr/bin/python3 tools/closer_look.py runs/phase6/last.pt|graph.onnx [--fill 0.8] [--from-input] [--box] [--mirrors [2|4]] [--again]
        [--set val|val1280] [--draw-workers 4] [--out rows.json] [--against old_rows.json]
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
import evaluate  # noqa: E402
from net import from_checkpoint  # noqa: E402
from error_parts import flipped_back  # noqa: E402
from size_limit import BANDS, bootstrap, paired  # noqa: E402


def crop_around(image, photo, fill):
    """The photo resampled onto the 144 x 192 canvas around the page a first
    look found (photo pixels, [25, 25, 2]): the page's box spans `fill` of
    the canvas on its tighter side, the photo's border carried beyond its
    edge as the program's pad does. Returns the canvas (uint8) and the 2 x 3
    map from canvas pixels back to photo pixels (pixel centres at integers)."""
    lo, hi = photo.reshape(-1, 2).min(0), photo.reshape(-1, 2).max(0)
    centre, size = (lo + hi) / 2, np.maximum(hi - lo, 1.0)
    side = max(size[0] / data.CANVAS_W, size[1] / data.CANVAS_H) / fill  # photo pixels a canvas pixel
    back = np.float64([[side, 0, centre[0] - side * (data.CANVAS_W - 1) / 2],
                       [0, side, centre[1] - side * (data.CANVAS_H - 1) / 2]])
    flags = cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP
    if side > 1.5:  # shrinking: average the photo's pixels first, as the program's input does
        image = cv2.GaussianBlur(image, (0, 0), 0.5 * side)
    canvas = cv2.warpAffine(image, back, (data.CANVAS_W, data.CANVAS_H), flags=flags, borderMode=cv2.BORDER_REPLICATE)
    return canvas, back, side


def canvas_grid_of(net, x, mirrors=1):
    """The network's grid for input x; with 2 mirrors the mean of the grids of
    x as it is and mirrored across, with 4 also upside down and both (each
    mirrored back)."""
    inputs = [x, x[:, ::-1], x[::-1], x[::-1, ::-1]][:mirrors]
    g = net(np.stack([np.ascontiguousarray(i) for i in inputs]))
    return flipped_back(g).mean(0) if mirrors > 1 else g[0]


def reader(model):
    """Grids [n, 25, 25, 2] of a batch of inputs, from a checkpoint or, one
    input at a time, from an exported graph in the program's runtime."""
    if model.endswith(".onnx"):
        one = evaluate.predictor(model, "ema")
        return lambda batch: np.stack([one(x) for x in batch])
    net = from_checkpoint(torch.load(model))

    def run(batch):
        with torch.no_grad():
            return net(torch.from_numpy(batch))[0].numpy()
    return run


def looks(net, image, fill, from_input=False, mirrors=1, box=False, again=False):
    """The first look's grid and the second's, both in photo pixels, and the
    zoom of the second (first-look canvas pixels per second-look pixel).
    from_input: the second look cuts from the first look's 144 x 192 input
    instead of the photo (what a second look inside the graph could see).
    mirrors: both looks average that many mirrored inputs (1, 2 or 4). again: a third
    look cut as the program cuts around the second's outline replaces it."""
    h, w = image.shape[:2]
    x = data.model_input(image)
    first = canvas_grid_of(net, x, mirrors)
    p1 = data.photo_grid(first, w, h)
    if from_input:
        source, at = x[..., :3] * 255, data.photo_grid(first, data.CANVAS_W, data.CANVAS_H)
    else:
        source, at = image, p1
    if box:
        cut, back, side = data.cut_box(source, at, fill)
        second = canvas_grid_of(net, cut, mirrors)
    else:
        canvas, back, side = crop_around(source, at, fill)
        second = canvas_grid_of(net, data.model_input(canvas), mirrors)
    p2 = data.photo_grid(second, data.CANVAS_W, data.CANVAS_H) @ back[:, :2].T + back[:, 2]
    if again and not from_input:
        cut, back3, _ = data.cut_box(image, p2, fill)
        p2 = data.photo_grid(canvas_grid_of(net, cut, mirrors), data.CANVAS_W, data.CANVAS_H) @ back3[:, :2].T + back3[:, 2]
    if from_input:
        p2 = data.photo_grid(data.canvas_grid(p2, data.CANVAS_W, data.CANVAS_H), w, h)
        return p1, p2, 1 / side
    _, _, wo, _ = data.pad_geometry(w, h)
    return p1, p2, wo / data.CANVAS_W / side  # photo pixels a first-look canvas pixel, over the second's


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model")
    ap.add_argument("--fill", type=float, default=0.8)
    ap.add_argument("--from-input", action="store_true", help="cut the second look from the first look's input")
    ap.add_argument("--mirrors", type=int, nargs="?", const=4, default=1, choices=(1, 2, 4),
                    help="each look the mean of its mirrored inputs: 2 mirrored across, 4 upside down too")
    ap.add_argument("--box", action="store_true", help="cut the second look as the program does (box means)")
    ap.add_argument("--again", action="store_true", help="the second look's figure from a third, cut around the second outline")
    ap.add_argument("--set", default="val", help="the evaluation set (sets.py); the test set once per shipped graph")
    ap.add_argument("--draw-workers", type=int, default=1, help="processes that draw a set not yet in the cache")
    ap.add_argument("--out")
    ap.add_argument("--against", help="rows.json of another model: the paired change of the program's figure")
    args = ap.parse_args()
    torch.set_num_threads(2)
    cv2.setNumThreads(2)
    net = reader(args.model)
    rows = []
    for kind, image, grid, _ in evaluate.draw_set(args.set, args.draw_workers):
        h, w = image.shape[:2]
        truth = data.canvas_grid(grid, w, h)
        diag = 144 * 0.5 * (np.linalg.norm(truth[0, 0] - truth[-1, -1]) + np.linalg.norm(truth[0, -1] - truth[-1, 0]))
        p1, p2, zoom = looks(net, image, args.fill, args.from_input, args.mirrors, args.box, args.again)
        rows.append(dict(kind=kind, diag_px=float(diag), zoom=float(zoom),
                         first=float(evaluate.outline_error(p1, grid)), second=float(evaluate.outline_error(p2, grid))))
    for r in rows:
        r["program"] = r["second"] if r["zoom"] > 1 else r["first"]
    against = None
    if args.against:
        against = json.load(open(args.against))["rows"]
        if len(against) != len(rows):
            raise SystemExit(f"{args.against} scored another set")
        for r, o in zip(rows, against):
            r["before"] = o.get("program", o["second"] if o["zoom"] > 1 else o["first"])
    rng = np.random.default_rng(0)
    print("kind      band(px)   n   zoom   first look        second look       program           program - first"
          + ("   program - before" if against else ""))
    groups = [(k, lo, hi) for k in data.KINDS for lo, hi in zip(BANDS[:-1], BANDS[1:])]
    groups += [(k, 0, BANDS[-1]) for k in data.KINDS + (None,)]
    for kind, lo, hi in groups:
        r = [x for x in rows if kind in (None, x["kind"]) and lo <= x["diag_px"] < hi]
        if len(r) < 5:
            continue
        figures = "".join(f"{100 * m:6.2f} % ({100 * s:4.2f})  " for m, s in
                          (bootstrap(r, lambda x, k=k: x[k], rng) for k in ("first", "second", "program")))
        changes = [paired(r, "first", "program", rng)] + ([paired(r, "before", "program", rng)] if against else [])
        band = "all     " if (lo, hi) == (0, BANDS[-1]) else f"{lo:3d}-{hi:<4d}"
        print(f"{kind or 'all':9s} {band} {len(r):3d}  {np.median([x['zoom'] for x in r]):5.2f}  {figures}"
              + "   ".join(f"{100 * d:+6.2f} ({100 * sd:4.2f})" for d, sd in changes))
    if args.out:
        json.dump(dict(model=args.model, set=args.set, fill=args.fill, from_input=args.from_input, mirrors=args.mirrors, box=args.box, again=args.again, rows=rows), open(args.out, "w"), indent=0)


if __name__ == "__main__":
    main()
