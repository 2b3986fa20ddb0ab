#!/usr/bin/env python3
"""Scores a checkpoint or an exported graph on an evaluation set (sets.py,
models/SETS.md): per kind, the outline the predicted grid gives against the
true outline (symmetric distance of the two outlines over the true page
diagonal), the share within 1.5 %, and how many grids pass the program's
fold checks and size limits (a port of its rules; the contract test runs
the program's own).

    /usr/bin/python3 evaluate.py --set val runs/last.pt [--weights model|ema] [--draw-workers 4]
    /usr/bin/python3 evaluate.py --set val1280 runs/phase9/last.pt
    /usr/bin/python3 evaluate.py --set test ../shipped/ONNX/document_pipeline_v1/page_geometry_v1.onnx out.json
"""
import argparse
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
import pages  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402
from sets import SETS  # noqa: E402

CACHE = os.path.join(HERE, "..", ".cache", "page_geometry")
BAR = 0.015


_PDF = {}


def _draw_one(job):
    chosen, folder, k, i = job
    cv2.setNumThreads(1)
    pdf = _PDF.setdefault(chosen["split"], PdfPages(chosen["split"]))
    kind = data.KINDS[k]
    rng = np.random.default_rng([chosen["seed"], k, i])
    s = data.geometry_scene(rng, chosen["long_side"], PagePool(pdf, fresh=1.0), kind)
    np.savez_compressed(os.path.join(folder, f"{kind}_{i:03d}.npz"), image=s.image, grid=s.grid, aspect=s.aspect)


def draw_set(name, workers=1):
    """The set's scenes, drawn once into the cache and read back after. Each
    scene has its own stream and a fresh page pool, so workers draw what one
    process would."""
    chosen = SETS[name]
    folder = os.path.join(CACHE, name)
    done = os.path.join(folder, "done")
    if not os.path.exists(done):
        os.makedirs(folder, exist_ok=True)
        pages.pin_heldout_text()
        pdf = _PDF.setdefault(chosen["split"], PdfPages(chosen["split"]))
        if not len(pdf):
            raise SystemExit(f"no rendered {chosen['split']} pages: run models/common/render_pdfs.py")
        jobs = [(chosen, folder, k, i) for k in range(len(data.KINDS)) for i in range(chosen["per_kind"])]
        if workers > 1:
            import multiprocessing
            with multiprocessing.get_context("fork").Pool(workers) as p:
                p.map(_draw_one, jobs, chunksize=4)
        else:
            for job in jobs:
                _draw_one(job)
        open(done, "w").write("\n".join(pdf.files) + "\n")
    out = []
    for kind in data.KINDS:
        for i in range(chosen["per_kind"]):
            z = np.load(os.path.join(folder, f"{kind}_{i:03d}.npz"))
            out.append((kind, z["image"], z["grid"], float(z["aspect"])))
    return out


def predictor(path, weights):
    if path.endswith(".onnx"):
        import parity

        served = parity.Served(path, "image_rgba", (1, 192, 144, 4), 25 * 25 * 2)
        return lambda x: served(x).reshape(25, 25, 2)
    import torch
    from net import from_checkpoint

    torch.set_num_threads(4)
    net = from_checkpoint(torch.load(path), weights)

    def run(x):
        with torch.no_grad():
            return net(torch.from_numpy(x[None]))[0][0].numpy()
    return run


def polyline_distance(a, b):
    """Largest distance from a point of closed outline a to outline b,
    outline b densely sampled."""
    seg = np.concatenate([b, b[:1]])
    t = np.linspace(0, 1, 8, endpoint=False)
    dense = (seg[:-1, None] * (1 - t)[None, :, None] + seg[1:, None] * t[None, :, None]).reshape(-1, 2)
    d = np.linalg.norm(a[:, None] - dense[None], axis=-1).min(1)
    return d.max()


def outline_error(pred, truth):
    """Symmetric outline distance over the true page diagonal (the mean of
    the two corner-to-corner distances)."""
    a, b = data.outline(pred), data.outline(truth)
    dense_a = np.concatenate([a, a[:1]])
    # Sample both densely so that either direction sees the other's shape.
    t = np.linspace(0, 1, 8, endpoint=False)
    sa = (dense_a[:-1, None] * (1 - t)[None, :, None] + dense_a[1:, None] * t[None, :, None]).reshape(-1, 2)
    d = max(polyline_distance(sa, b), polyline_distance(b, a))
    diag = 0.5 * (np.linalg.norm(truth[0, 0] - truth[-1, -1]) + np.linalg.norm(truth[0, -1] - truth[-1, 0]))
    return d / diag


def unfolded(grid):
    """The program's fold check: both triangles of every cell positive."""
    g = grid.astype(np.float64)
    if not np.isfinite(g).all():
        return False
    p00, p01, p10, p11 = g[:-1, :-1], g[:-1, 1:], g[1:, :-1], g[1:, 1:]
    a = (p10[..., 1] - p00[..., 1]) * (p01[..., 0] - p00[..., 0]) - (p10[..., 0] - p00[..., 0]) * (p01[..., 1] - p00[..., 1])
    b = (p10[..., 1] - p01[..., 1]) * (p11[..., 0] - p01[..., 0]) - (p11[..., 1] - p01[..., 1]) * (p10[..., 0] - p01[..., 0])
    return bool((a > 1e-8).all() and (b > 1e-8).all())


WEIGHTS = np.float32([0.212552, 0.183544, 0.120781, 0.0627632, 0.0266355])


def smoothed(grid):
    """The program's 64 x 64 upsampling and two smoothing passes."""
    r, c = grid.shape[:2]
    i = np.arange(64, dtype=np.float32)
    sy, sx = np.float32(r - 1) * i / 63, np.float32(c - 1) * i / 63
    r0, c0 = sy.astype(int), sx.astype(int)
    r1, c1 = np.minimum(r0 + 1, r - 1), np.minimum(c0 + 1, c - 1)
    fy, fx = (sy - r0)[:, None, None], (sx - c0)[None, :, None]
    g = grid.astype(np.float32)
    up = (g[r0][:, c0] * (1 - fx) * (1 - fy) + g[r0][:, c1] * fx * (1 - fy) + g[r1][:, c0] * (1 - fx) * fy
          + g[r1][:, c1] * fx * fy)

    def smooth(a, axis):
        a = np.moveaxis(a, axis, 0)
        n = np.arange(1, 5)[:, None, None]
        lo = a[0] + n * (a[0] - a[1])
        hi = a[-1] + n * (a[-1] - a[-2])
        ext = np.concatenate([lo[::-1], a, hi])
        out = sum(WEIGHTS[abs(d)] * ext[4 + d:4 + d + 64] for d in range(-4, 5))
        return np.moveaxis(out, 0, axis)
    return smooth(smooth(up, 0), 1)


def passes_program_checks(canvas, w, h):
    """Fold checks of the pixel and smoothed grids and the page size limits."""
    pixel = data.photo_grid(canvas, w, h).astype(np.float32)
    if not unfolded(pixel):
        return False
    width = np.linalg.norm(np.diff(pixel.astype(np.float64), axis=1), axis=-1).sum() / 25
    height = np.linalg.norm(np.diff(pixel.astype(np.float64), axis=0), axis=-1).sum() / 25
    long_side = 2 * max(w, h)
    if not all(np.isfinite(v) and 2 <= v <= long_side for v in (width, height)):
        return False
    wo, ho = int(np.floor(width + 0.5)), int(np.floor(height + 0.5))
    if wo * ho > 4 * w * h or max(wo, ho) > 2 * max(w, h):
        return False
    return unfolded(smoothed(canvas))


def score(path, set_name, weights="ema"):
    run = predictor(path, weights)
    per = {k: [] for k in data.KINDS}
    checks = {k: 0 for k in data.KINDS}
    for kind, image, grid, _ in draw_set(set_name):
        h, w = image.shape[:2]
        canvas = run(data.model_input(image))
        per[kind].append(outline_error(data.photo_grid(canvas, w, h), grid))
        checks[kind] += passes_program_checks(canvas, w, h)
    rng = np.random.default_rng(0)
    out = {}
    for kind in data.KINDS:
        e = np.array(per[kind])
        n = len(e)
        p = float((e <= BAR).mean())
        boot = [np.median(rng.choice(e, n)) for _ in range(1000)]
        out[kind] = dict(n=n, median=float(np.median(e)), median_se=float(np.std(boot)), within=p,
                         within_se=float(np.sqrt(p * (1 - p) / n)), mean=float(e.mean()),
                         program_checks=checks[kind])
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model")
    ap.add_argument("out", nargs="?")
    ap.add_argument("--set", default="val", choices=sorted(SETS))
    ap.add_argument("--weights", default="ema", choices=["ema", "model"])
    ap.add_argument("--draw-workers", type=int, default=1, help="processes that draw a set not yet in the cache")
    args = ap.parse_args()
    cv2.setNumThreads(2)
    draw_set(args.set, args.draw_workers)
    result = score(args.model, args.set, args.weights)
    for kind, r in result.items():
        print(f"{kind:9s} n={r['n']} median {100 * r['median']:.2f} % (se {100 * r['median_se']:.2f}), "
              f"within 1.5 %: {100 * r['within']:.1f} % (se {100 * r['within_se']:.1f}), "
              f"program checks {r['program_checks']}/{r['n']}")
    if args.out:
        json.dump(dict(set=args.set, model=os.path.basename(args.model), kinds=result), open(args.out, "w"), indent=1)


if __name__ == "__main__":
    main()
