#!/usr/bin/env python3
"""What a checkpoint's outline error is made of, on the validation scenes
(evaluate.draw_set): a bias shared by the scenes (a shift of the whole grid,
an outline drawn too small or too large) or scatter, and where it lies
(corners, edges, inside). In canvas pixels of the 144 x 192 input unless a
figure is a share of the page diagonal.

- shift x / y: the grid's mean offset from the truth, mean over scenes (se);
  also for the photo mirrored before the input is built (what the program
  would feed for the mirrored photo) and for the built input mirrored (what
  training feeds), both mirrored back: the two differ by twice the lead of
  the input's area sampling (its samples start half a source pixel before
  each input pixel's edge), which training's mirrored inputs turn into a lag.
- grow: mean offset of the outline along its outward normal (negative: the
  predicted page is too small).
- corner / edge / inside: mean point error of the four corners, the rest of
  the outline and the inner points.
- at corner: share of scenes whose largest outline distance lies within two
  grid steps of a corner.
- unbiased: median error with the mean shift of the kind taken off (in
  sample, so an upper bound of what a bias fix gives).
- 4 flips: median error of the mean of the four mirrored inputs' grids, and
  its change over the same scenes (se): what scatter costs.
- --enlarge N: the same scenes' photos enlarged N times (bilinear, the
  labels moved with them), where the sampling's lead all but vanishes, as
  on a camera photo: the change of the shift and of the median error.

    /usr/bin/python3 tools/error_parts.py runs/phase4/last.pt [--enlarge 8]
"""
import argparse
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
from size_limit import paired  # noqa: E402

X, Y = np.float32([-1, 1]), np.float32([1, -1])


def flipped_back(g):
    """Grids predicted for the input as is, mirrored across, upside down and
    both ([n <= 4, 25, 25, 2], the first n of these), each brought back to the
    unmirrored frame."""
    undo = (lambda a: a, lambda a: a[:, ::-1] * X, lambda a: a[::-1] * Y, lambda a: a[::-1, ::-1] * X * Y)
    return np.stack([f(a) for f, a in zip(undo, g)])


def outward_offsets(pred, truth):
    """Each outline point's offset from the true one along the true
    outline's outward normal."""
    a, b = data.outline(pred), data.outline(truth)
    tangent = np.roll(b, -1, 0) - np.roll(b, 1, 0)
    normal = np.stack([-tangent[:, 1], tangent[:, 0]], -1)
    normal /= np.linalg.norm(normal, axis=1, keepdims=True) + 1e-9
    if np.mean(np.sum((b - b.mean(0)) * normal, 1)) < 0:
        normal = -normal
    return np.sum((a - b) * normal, 1)


def largest_at_corner(pred, truth):
    a, b = data.outline(pred), data.outline(truth)
    i = int(np.linalg.norm(a[:, None] - b[None], axis=-1).min(1).argmax())
    step = i % (data.GRID - 1)
    return min(step, data.GRID - 1 - step) <= 2


def scene_row(net, kind, image, grid, enlarge=0):
    h, w = image.shape[:2]
    truth = data.canvas_grid(grid, w, h) * 144
    x = data.model_input(image)
    inputs = [x, x[:, ::-1], x[::-1], x[::-1, ::-1],
              data.model_input(np.ascontiguousarray(image[:, ::-1])),
              data.model_input(np.ascontiguousarray(image[::-1]))]
    if enlarge:
        inputs.append(data.model_input(cv2.resize(image, (w * enlarge, h * enlarge), interpolation=cv2.INTER_LINEAR)))
    with torch.no_grad():
        g = net(torch.from_numpy(np.stack([np.ascontiguousarray(i) for i in inputs])))[0].numpy() * 144
    back = flipped_back(g[:4])
    plain = back[0]
    photo_x, photo_y = g[4][:, ::-1] * X, g[5][::-1] * Y
    pe = np.linalg.norm(plain - truth, axis=-1)
    edge = np.concatenate([pe[0, 1:-1], pe[-1, 1:-1], pe[1:-1, 0], pe[1:-1, -1]])
    row = dict(kind=kind, plain=plain, truth=truth, error=evaluate.outline_error(plain, truth),
                flips=evaluate.outline_error(back.mean(0), truth),
                shift=(plain - truth).mean((0, 1)),
                shift_photo=np.array([(photo_x - truth)[..., 0].mean(), (photo_y - truth)[..., 1].mean()]),
                shift_canvas=np.array([(back[1] - truth)[..., 0].mean(), (back[2] - truth)[..., 1].mean()]),
                grow=outward_offsets(plain, truth).mean(),
                corner=pe[[0, 0, -1, -1], [0, -1, 0, -1]].mean(), edge=edge.mean(), inside=pe[1:-1, 1:-1].mean(),
                at_corner=largest_at_corner(plain, truth))
    if enlarge:
        # The frame is the photo's, so the enlarged photo's labels are the same points.
        row["error_enlarged"] = evaluate.outline_error(g[6], truth)
        row["shift_enlarged"] = (g[6] - plain).mean((0, 1))
    return row


def mean_se(values):
    v = np.asarray(values, dtype=np.float64)
    return v.mean(0), v.std(0) / np.sqrt(len(v))


def report(rows):
    rng = np.random.default_rng(0)
    print("kind       n  median  unbiased  4 flips (change, se)    shift x       shift y       grow"
          "          corner  edge  inside  at corner")
    for kind in data.KINDS + (None,):
        r = [x for x in rows if kind in (None, x["kind"])]
        (sx, sy), (ex, ey) = mean_se([x["shift"] for x in r])
        grow, grow_se = mean_se([x["grow"] for x in r])
        unbiased = [evaluate.outline_error(x["plain"] - np.float32([sx, sy]), x["truth"]) for x in r]
        change, change_se = paired(r, "error", "flips", rng)
        parts = [np.mean([x[k] for x in r]) for k in ("corner", "edge", "inside", "at_corner")]
        print(f"{kind or 'all':9s} {len(r):3d}  {100 * np.median([x['error'] for x in r]):5.2f}  "
              f"{100 * np.median(unbiased):5.2f}     {100 * np.median([x['flips'] for x in r]):5.2f} "
              f"({100 * change:+5.2f}, {100 * change_se:4.2f})   {sx:+5.2f} ({ex:4.2f})  {sy:+5.2f} ({ey:4.2f})  "
              f"{grow:+5.2f} ({grow_se:4.2f})   {parts[0]:5.2f} {parts[1]:5.2f} {parts[2]:5.2f}   {parts[3]:5.2f}")
    for key, what in (("shift_photo", "photo mirrored, then its input"), ("shift_canvas", "input mirrored")):
        (sx, sy), (ex, ey) = mean_se([x[key] for x in rows])
        print(f"shift of the {what}, mirrored back: x {sx:+.2f} ({ex:.2f}), y {sy:+.2f} ({ey:.2f})")
    if "error_enlarged" in rows[0]:
        (sx, sy), (ex, ey) = mean_se([x["shift_enlarged"] for x in rows])
        change, change_se = paired(rows, "error", "error_enlarged", rng)
        print(f"photos enlarged: shift changes by x {sx:+.2f} ({ex:.2f}), y {sy:+.2f} ({ey:.2f}); median "
              f"{100 * np.median([x['error'] for x in rows]):.2f} -> {100 * np.median([x['error_enlarged'] for x in rows]):.2f} "
              f"({100 * change:+.2f}, se {100 * change_se:.2f})")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("--enlarge", type=int, default=0)
    args = ap.parse_args()
    torch.set_num_threads(2)
    net = from_checkpoint(torch.load(args.checkpoint))
    report([scene_row(net, kind, image, grid, args.enlarge) for kind, image, grid, _ in evaluate.draw_set("val")])


if __name__ == "__main__":
    main()
