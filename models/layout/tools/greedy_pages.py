#!/usr/bin/env python3
"""The held-out manual pages whose text blocks greedy suppression (only
kept boxes suppress others) scores otherwise than the graph's decoding,
through the trim, from the program's cut, at IoU 0.5: per page the blocks
found and the text boxes that match none, each way, and the sums.
    /usr/bin/python3 greedy_pages.py checkpoint.pt [--dpi 300] [--truth 4] [--draw folder]
(--draw: each such page with the truth in green, the boxes both ways keep in
blue and those only greedy suppression keeps in red, for looking at.)
"""
import argparse
import functools
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import detector  # noqa: E402
from detector import matched  # noqa: E402
from export import MENDED, graph, trim_options  # noqa: E402
from misses import predict  # noqa: E402
from layouts import TEXT_CLASSES  # noqa: E402

PLAIN = detector.decode


def found(model, img, greedy):
    """Text boxes the graph keeps, in page pixels."""
    # The graph calls the module's decode when it runs.
    detector.decode = functools.partial(PLAIN, greedy=True) if greedy else PLAIN
    classes, boxes = predict(model, img)
    return boxes[np.isin(classes, TEXT_CLASSES)]


def draw(img, truth, plain, greedy, target):
    out = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
    t = max(1, img.shape[1] // 600)
    kept = {tuple(np.round(b, 1)) for b in plain}
    for colour, group in (((0, 160, 0), truth), ((255, 0, 0), plain),
                          ((0, 0, 255), [b for b in greedy if tuple(np.round(b, 1)) not in kept])):
        for x1, y1, x2, y2 in np.asarray(group, int).reshape(-1, 4):
            cv2.rectangle(out, (x1, y1), (x2, y2), colour, t)
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    cv2.imwrite(target, out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("--dpi", type=int, default=300)
    ap.add_argument("--truth", type=int, default=4)
    ap.add_argument("--draw", help="folder for the drawings")
    args = ap.parse_args()
    model = graph(args.checkpoint, trim=trim_options(MENDED))
    pages = data.RealPages("heldout")
    sums = np.zeros(4, int)
    for path in pages.spread():
        img = pages.image(path, args.dpi)
        regions = pages.regions(path, args.dpi, args.truth)
        truth = regions[np.isin(regions[:, 0], TEXT_CLASSES)][:, 1:]
        counts, boxes = [], []
        for greedy in (False, True):
            p = found(model, img, greedy)
            hit = int(matched(p, truth).sum())
            counts += [hit, len(p) - hit]
            boxes.append(p)
        sums += counts
        if counts[:2] != counts[2:]:
            print(f"{os.path.basename(path)[:-5]}: found {counts[0]} -> {counts[2]}, "
                  f"matching none {counts[1]} -> {counts[3]} (of {len(truth)})")
            if args.draw:
                draw(img, truth, *boxes, os.path.join(args.draw, f"{os.path.basename(path)[:-5]}-{args.dpi}.png"))
    print(f"all {args.dpi} dpi pages: found {sums[0]} -> {sums[2]}, matching none {sums[1]} -> {sums[3]}")


if __name__ == "__main__":
    main()
