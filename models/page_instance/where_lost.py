#!/usr/bin/env python3
"""Where the held-out pages lose IoU: at the output's resolution, along the
true edge, or in whole regions away from it.
    /usr/bin/python3 where_lost.py [--size 512] [--kind flat] checkpoint
First the ceiling of each kind: the true mask taken down to the input's
scale (area average, then 0.5) and back up nearest, as the program scales the
masks, and the same back up bilinearly before the 0.5. Then for the pages of
one kind: the mean IoU of the program's decoding, the IoU each page would
have with its wrong pixels within k photo pixels of the true edge put right,
and the IoU of the page output's probability scaled up bilinearly instead.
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

import evaluate  # noqa: E402
from net import trained_net  # noqa: E402

BANDS = (2, 4, 8, 16, 32)


def ceilings(truth, size):
    """IoU of the true mask through the output's resolution: nearest and
    bilinear back up."""
    h, w = truth.shape
    _, tw, th = evaluate.fitted(h, w, size)
    share = cv2.resize(truth.astype(np.float32), (tw, th), interpolation=cv2.INTER_AREA)
    nearest = cv2.resize((share >= 0.5).astype(np.uint8), (w, h), interpolation=cv2.INTER_NEAREST) > 0
    bilinear = cv2.resize(share, (w, h), interpolation=cv2.INTER_LINEAR) >= 0.5
    return evaluate.iou(nearest, truth), evaluate.iou(bilinear, truth)


def edge_figures(found, truth):
    """IoU, then the IoU with the wrong pixels within each band of the true
    edge put right, then the shares of the page missed and of desk taken in."""
    if not found:
        return 0.0, [0.0] * len(BANDS), 1.0, 0.0
    mask = max(found, key=lambda f: evaluate.iou(f, truth))
    inter, union = (mask & truth).sum(), (mask | truth).sum()
    inside = cv2.distanceTransform(truth.astype(np.uint8), cv2.DIST_L2, 5)
    outside = cv2.distanceTransform((~truth).astype(np.uint8), cv2.DIST_L2, 5)
    distance = np.where(truth, inside, outside)
    missed, taken = truth & ~mask, mask & ~truth
    put_right = [(inter + (missed & (distance <= k)).sum()) / (union - (taken & (distance <= k)).sum())
                 for k in BANDS]
    return inter / union, put_right, missed.sum() / truth.sum(), taken.sum() / truth.sum()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("--size", type=int, default=512)
    ap.add_argument("--kind", default="flat", choices=list(evaluate.KINDS))
    ap.add_argument("--threads", type=int, default=1)
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    net = trained_net(args.checkpoint)
    ceiling = {}
    pages = []
    for name, photo, label in evaluate.heldout_scenes(60):
        truths = [label == v for v in (1, 2) if (label == v).any()]
        ceiling.setdefault(name, []).extend(ceilings(t, args.size) for t in truths)
        if name != args.kind:
            continue
        probs = evaluate.probabilities(net, photo, args.size)
        found = evaluate.segment(net, photo, args.size, probs=probs)
        h, w = label.shape
        for t in truths:
            smooth = max(evaluate.iou(cv2.resize(p, (w, h), interpolation=cv2.INTER_LINEAR) >= 0.5, t)
                         for p in probs[1:3])
            pages.append((*edge_figures(found, t), smooth))
    print(f"ceiling at {args.size} (mean, 10th percentile): nearest | bilinear")
    for name, values in ceiling.items():
        v = np.array(values)
        print(f"| {name} | " + " | ".join(f"{v[:, j].mean():.4f} ({np.percentile(v[:, j], 10):.4f})"
                                         for j in range(2)) + " |")
    for title, rows in (("all", pages), ("0.93 to 0.97", [p for p in pages if 0.93 <= p[0] < 0.97])):
        if not rows:
            continue
        mean = np.mean([p[0] for p in rows])
        print(f"\n{args.kind} pages at {args.size}, {title}: {len(rows)}, IoU {mean:.4f}; missed "
              f"{np.mean([p[2] for p in rows]):.4f}, desk taken in {np.mean([p[3] for p in rows]):.4f} "
              f"of the page; page output scaled up bilinearly {np.mean([p[4] for p in rows]):.4f}")
        for j, k in enumerate(BANDS):
            fixed = np.mean([p[1][j] for p in rows])
            print(f"  wrong pixels within {k:2d} px of the true edge put right: {fixed:.4f} ({fixed - mean:+.4f})")


if __name__ == "__main__":
    main()
