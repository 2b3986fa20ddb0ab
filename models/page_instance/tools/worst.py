#!/usr/bin/env python3
"""Draws the worst pages of one kind of a held-out set, to see what is
wrong with them: for each, the photo with the true page (green) and the
found page (red) outlined, the found mask over the truth, and each page
output's probability.
    /usr/bin/python3 worst.py [--set g2|val|val2 --per-kind 120] [--size 640] [--kind flat] [--count 8]
        [--mirror [--paired|--agreed]] [--scenes 31,58] [--against other.pt] checkpoint folder
Writes <folder>/<rank>-<scene>.png and prints each page's IoU, the share of
the page missed and of desk taken in, and what the other output holds.
--scenes draws those scenes of the kind (their index in it) instead of the
worst; --against draws another checkpoint's row under each, to see what
moves between two runs on the same pages.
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

PANEL = 420  # long side of each panel


def panel(image):
    h, w = image.shape[:2]
    r = PANEL / max(h, w)
    out = np.full((PANEL, PANEL, 3), 40, np.uint8)
    small = cv2.resize(image, (max(1, round(w * r)), max(1, round(h * r))), interpolation=cv2.INTER_AREA)
    out[:small.shape[0], :small.shape[1]] = small
    return out


def outlined(photo, masks_colours):
    img = photo[..., ::-1].copy()
    width = max(2, round(max(img.shape[:2]) / 300))
    for mask, colour in masks_colours:
        contours, _ = cv2.findContours(mask.astype(np.uint8), cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)
        cv2.drawContours(img, contours, -1, colour, width)
    return img


def agreement(found, truth):
    """Truth only green, found only red, both white, neither black."""
    img = np.zeros((*truth.shape, 3), np.uint8)
    img[truth & found] = (255, 255, 255)
    img[truth & ~found] = (0, 200, 0)
    img[found & ~truth] = (0, 0, 230)
    return img


def heat(prob, shape):
    h, w = shape
    p = cv2.resize((prob * 255).astype(np.uint8), (w, h), interpolation=cv2.INTER_NEAREST)
    return cv2.applyColorMap(p, cv2.COLORMAP_VIRIDIS)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("folder")
    ap.add_argument("--set", default=evaluate.SCENE_SET)
    ap.add_argument("--per-kind", type=int, default=60, help="the set's scenes a kind (120 for val2)")
    ap.add_argument("--size", type=int, default=640)
    kinds = list(evaluate.KINDS) + sorted({k for probe in evaluate.PROBES.values() for k in probe} - set(evaluate.KINDS))
    ap.add_argument("--kind", default="flat", choices=kinds, help="a probe's cases too, with --set <probe>")
    ap.add_argument("--count", type=int, default=8)
    ap.add_argument("--scenes", default="", help="draw these scenes of the kind (comma-separated), not the worst")
    ap.add_argument("--against", help="another checkpoint, drawn in a row under each page")
    mirror_options(ap)
    args = ap.parse_args()
    torch.set_num_threads(1)
    nets = [trained_net(c, mirror=chosen_form(args), views=chosen_views(args))
            for c in [args.checkpoint] + ([args.against] if args.against else [])]
    chosen = {int(i) for i in args.scenes.split(",") if i}
    rows = []
    index = -1
    for name, photo, label in evaluate.heldout_scenes(args.per_kind, args.set):
        if name != args.kind:
            continue
        index += 1
        if chosen and index not in chosen:
            continue
        runs = []
        for net in nets:
            probs = evaluate.probabilities(net, photo, args.size)
            runs.append((probs, evaluate.segment(net, photo, args.size, probs=probs)))
        for v in (1, 2):
            truth = label == v
            if not truth.any():
                continue
            drawn = []
            for probs, found in runs:
                best = max(found, key=lambda f: evaluate.iou(f, truth)) if found else np.zeros_like(truth)
                drawn.append((evaluate.iou(best, truth), best, probs, len(found)))
            rows.append((index, v, photo, truth, drawn))
    # the worst by the first checkpoint; chosen scenes in their order
    rows.sort(key=lambda r: (r[0], r[1]) if chosen else (r[4][0][0],))
    os.makedirs(args.folder, exist_ok=True)
    for rank, (index, v, photo, truth, drawn) in enumerate(rows if chosen else rows[:args.count]):
        h, w = truth.shape
        small = cv2.resize(truth.astype(np.uint8), drawn[0][2].shape[:0:-1], interpolation=cv2.INTER_NEAREST) > 0
        lines = []
        for n, (score, best, probs, count) in enumerate(drawn):
            missed = (truth & ~best).sum() / truth.sum()
            taken = (best & ~truth).sum() / truth.sum()
            print(f"#{index} page {v}{' (against)' if n else ''}: IoU {score:.4f}, missed {missed:.3f}, "
                  f"desk taken in {taken:.3f}, pages found {count}, mean probability on the page: "
                  f"first {probs[1][small].mean():.2f}, second {probs[2][small].mean():.2f}", flush=True)
            tiles = [panel(outlined(photo, [(truth, (0, 200, 0)), (best, (0, 0, 230))])),
                     panel(agreement(best, truth)), panel(heat(probs[1], (h, w))), panel(heat(probs[2], (h, w)))]
            line = np.concatenate(tiles, 1)
            cv2.putText(line, f"#{index} page {v}{' against' if n else ''} IoU {score:.3f}", (8, 24),
                        cv2.FONT_HERSHEY_SIMPLEX, 0.7, (0, 255, 255), 2)
            lines.append(line)
        cv2.imwrite(os.path.join(args.folder, f"{rank:02d}-{index:03d}-{v}.png"), np.concatenate(lines, 0))


if __name__ == "__main__":
    main()
