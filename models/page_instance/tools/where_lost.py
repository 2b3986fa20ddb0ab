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
    /usr/bin/python3 where_lost.py --offsets [--set val --per-kind 60] [--size 640] [--mirror --agreed] checkpoint
Instead: whether the found edge lies outside or inside the paper's edge, and
by how much, at several mask thresholds (the program reads its threshold from
calibration.json), for the decoded mask and for the outline the program
draws from it; and how much of each page's shortfall lies along the edge,
in a page split between the two outputs, and in regions away from the edge.
Choose a threshold on --set val (drawn with another seed), never on the
held-out set.
"""
import argparse
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import evaluate  # noqa: E402
from net import chosen_form, chosen_views, mirror_options, trained_net  # noqa: E402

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


SIDES = ("left", "right", "top", "bottom")
# Wrong pixels this close to the true edge (photo pixels) count as the edge
# band in the offsets; farther ones are regions.
OFFSET_BAND = 20


def sides_of(truth):
    """The signed distance from the true edge (positive outside the page)
    and, for each pixel, the side of the page its outward normal faces
    (index into SIDES)."""
    inside = cv2.distanceTransform(truth.astype(np.uint8), cv2.DIST_L2, 5)
    outside = cv2.distanceTransform((~truth).astype(np.uint8), cv2.DIST_L2, 5)
    signed = np.where(truth, -inside, outside)
    gx = cv2.Sobel(signed, cv2.CV_32F, 1, 0, ksize=5)
    gy = cv2.Sobel(signed, cv2.CV_32F, 0, 1, ksize=5)
    side = np.where(np.abs(gx) >= np.abs(gy), np.where(gx < 0, 0, 1), np.where(gy < 0, 2, 3))
    return signed, side


def signed_offsets(mask, truth, signed, side, scale):
    """The mean offset of the mask's edge from the true edge in input
    pixels (scale: input pixels per photo pixel), positive outward: desk
    taken in minus paper missed within OFFSET_BAND of the edge, per length of
    true edge; overall and per side (nan for a side with no edge)."""
    near = np.abs(signed) <= OFFSET_BAND
    edge = truth & ~cv2.erode(truth.astype(np.uint8), np.ones((3, 3), np.uint8)).astype(bool)
    delta = (near & mask & ~truth).astype(np.int64) - (near & truth & ~mask).astype(np.int64)
    overall = delta.sum() / max(1, edge.sum()) * scale
    per_side = []
    for k in range(4):
        length = (edge & (side == k)).sum()
        per_side.append(delta[side == k].sum() / length * scale if length > 20 else np.nan)
    return overall, per_side


def program_outline(prob, threshold, r, shape, centred=False):
    """The page outline the program draws from one output's mask (largest
    piece, contour, simplified, points divided by the scale), filled at the
    photo's size. centred: points at their pixels' centres, (p + 0.5) / r."""
    on = (prob >= threshold).astype(np.uint8)
    count, labels, stats, _ = cv2.connectedComponentsWithStats(on, connectivity=8)
    filled = np.zeros(shape, np.uint8)
    if count < 2:
        return filled > 0
    best = 1 + int(np.argmax(stats[1:, cv2.CC_STAT_AREA]))
    contours, _ = cv2.findContours((labels == best).astype(np.uint8), cv2.RETR_EXTERNAL,
                                   cv2.CHAIN_APPROX_TC89_KCOS)
    c = max(contours, key=lambda v: abs(cv2.contourArea(v)))
    c = cv2.approxPolyDP(c, 0.0015 * cv2.arcLength(c, True), True)[:, 0].astype(np.float64)
    points = (c + (0.5 if centred else 0.0)) / r
    # Pixel centres of the photo lie at integer coordinates here; fill with
    # sub-pixel precision.
    cv2.fillPoly(filled, [np.round((points - 0.5) * 16).astype(np.int32)], 1, shift=4)
    return filled > 0


def offsets(net, size, scene_set, kinds, thresholds, per_kind=None):
    """Prints the edge offsets per threshold and the causes of the shortfall."""
    rows = {name: [] for name in kinds}
    if per_kind is None:
        per_kind = 60 if scene_set != evaluate.VALIDATION else 30
    for name, photo, label in evaluate.heldout_scenes(per_kind, scene_set):
        if name not in kinds:
            continue
        h, w = label.shape
        r = evaluate.fitted(h, w, size)[0]
        probs = evaluate.probabilities(net, photo, size)
        union = probs.copy()
        union[1], union[2] = probs[1] + probs[2], 0
        joined = evaluate.segment(net, photo, size, probs=union)
        for v in (1, 2):
            truth = label == v
            if not truth.any():
                continue
            signed, side = sides_of(truth)
            masks = {}
            for t in set(thresholds) | {evaluate.MASK_THRESHOLD}:
                found = evaluate.segment(net, photo, size, probs=probs, threshold=t)
                masks[t] = max(found, key=lambda f: evaluate.iou(f, truth)) if found else np.zeros_like(truth)
            row = {t: (evaluate.iou(masks[t], truth), *signed_offsets(masks[t], truth, signed, side, r))
                   for t in thresholds}
            # the output holding most of the page, as the program would outline it
            shipped = evaluate.MASK_THRESHOLD
            small = cv2.resize(truth.astype(np.uint8), probs.shape[:0:-1], interpolation=cv2.INTER_NEAREST) > 0
            c = 1 + int(((probs[2] >= shipped) & small).sum() > ((probs[1] >= shipped) & small).sum())
            outlines = []
            for centred in (False, True):
                o = program_outline(probs[c], shipped, r, truth.shape, centred)
                outlines.append((evaluate.iou(o, truth), *signed_offsets(o, truth, signed, side, r)))
            mask = masks[shipped]
            iou = evaluate.iou(mask, truth)
            edge_fixed = edge_figures([mask], truth)[1]
            split = max(0.0, max([evaluate.iou(f, truth) for f in joined], default=0.0) - iou)
            rows[name].append({"thr": row, "outline": outlines, "iou": iou, "edge": edge_fixed, "split": split})
    for name, pages in rows.items():
        if not pages:
            continue
        print(f"\n{name} at {size}, set {scene_set or 'first'}: {len(pages)} pages; edge offset in input pixels "
              f"(+ outward), wrong pixels within {OFFSET_BAND} photo px of the edge")
        print("| threshold | IoU | offset | " + " | ".join(SIDES) + " | median page offset |")
        print("|---|---|---|" + "---|" * 5)
        for t in thresholds:
            v = np.array([p["thr"][t][0] for p in pages])
            o = np.array([p["thr"][t][1] for p in pages])
            s = np.array([p["thr"][t][2] for p in pages], dtype=np.float64)
            print(f"| mask {t:.2f} | {v.mean():.4f} | {o.mean():+.3f} | "
                  + " | ".join(f"{np.nanmean(s[:, k]):+.3f}" for k in range(4)) + f" | {np.median(o):+.3f} |")
        for j, title in enumerate(("outline p/r", "outline (p+0.5)/r")):
            v = np.array([p["outline"][j][0] for p in pages])
            o = np.array([p["outline"][j][1] for p in pages])
            s = np.array([p["outline"][j][2] for p in pages], dtype=np.float64)
            print(f"| {title} at {evaluate.MASK_THRESHOLD:.2f} | {v.mean():.4f} | {o.mean():+.3f} | "
                  + " | ".join(f"{np.nanmean(s[:, k]):+.3f}" for k in range(4)) + f" | {np.median(o):+.3f} |")
        short = np.mean([1 - p["iou"] for p in pages])
        print(f"shortfall 1 - IoU {short:.4f}: " + ", ".join(
            f"edge band {k} px {np.mean([p['edge'][j] - p['iou'] for p in pages]):.4f}" for j, k in enumerate(BANDS)
            if k in (4, 8, 16)) + f"; split between outputs {np.mean([p['split'] for p in pages]):.4f}; "
            f"rest (regions) {short - np.mean([p['edge'][2] - p['iou'] for p in pages]) - np.mean([p['split'] for p in pages]):.4f}"
            " (edge band 8 px taken)")
        worst = sorted(range(len(pages)), key=lambda i: pages[i]["iou"])
        below = [i for i in worst if pages[i]["iou"] < 0.93]
        print(f"pages below 0.93: {len(below)}, their share of the shortfall "
              f"{sum(1 - pages[i]['iou'] for i in below) / max(1e-9, sum(1 - p['iou'] for p in pages)):.2f}")
        # Which pages: the shortfall of each, as edge band (8 px), split and rest.
        for i in below:
            p = pages[i]
            print(f"  #{i}: IoU {p['iou']:.3f}, edge band {p['edge'][2] - p['iou']:.3f}, split {p['split']:.3f}, "
                  f"rest {1 - p['edge'][2] - p['split']:.3f}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("--size", type=int, default=512)
    ap.add_argument("--kind", default="flat", choices=list(evaluate.KINDS))
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--offsets", action="store_true", help="edge offsets and causes of the shortfall instead")
    ap.add_argument("--set", default=evaluate.SCENE_SET, help="with --offsets: the held-out set or 'val'")
    ap.add_argument("--kinds", default="flat", help="with --offsets: kinds, comma-separated")
    ap.add_argument("--per-kind", type=int, help="with --offsets: the set's scenes a kind (default 60; 30 for val)")
    mirror_options(ap)
    ap.add_argument("--thresholds", default="0.3,0.4,0.5,0.6,0.7", help="with --offsets: mask thresholds")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    net = trained_net(args.checkpoint, mirror=chosen_form(args), views=chosen_views(args))
    if args.offsets:
        offsets(net, args.size, args.set, args.kinds.split(","), [float(v) for v in args.thresholds.split(",")],
                args.per_kind)
        return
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
