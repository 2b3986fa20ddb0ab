#!/usr/bin/env python3
"""Where found text boxes fall short of the held-out manual blocks they
match (IoU 0.5, truth 2 or --truth N, 100 dpi): per side, how often the found edge lies
more than 8 pixels inside the block, by the block's width. The text area
a checkpoint loses is mostly the right edges of wide blocks, which a larger
input makes worse.
With --loose, how far the found sides lie outside the blocks instead, one-line
blocks (ONE_LINE) apart from taller ones, on the held-out manuals and on the
held-out generated pages (whose truth is the ink's own box): the nearest found
box to each block (the one with the highest IoU, at least 0.25, holding 80 % of
the block), its sides' offsets in pixels of the net's input (positive: outside
the block), and how many of those boxes fail IoU 0.5. The edge loss costs a side
inside three times one outside, which pulls every side outwards by about the
net's own uncertainty about it, the same on one-line and taller blocks and on
both sources.
    /usr/bin/python3 edges.py [checkpoint] [--side N] [--truth N] [--loose]"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import evaluate  # noqa: E402
from data import ONE_LINE, RENDERED, generated_heldout  # noqa: E402
from export import graph  # noqa: E402
from misses import iou_matrix, predict  # noqa: E402

WIDTHS = ((0, 200), (200, 450), (450, None))  # pixels at 100 dpi
SHORT = 8


def shortfalls(model):
    """[N, 5]: left, top, right, bottom (pixels the found edge lies inside the
    block; negative outside) and the block's width, one row per matched block."""
    text = evaluate.GROUPS["text_blocks"]
    out = []
    for img, truths, _ in evaluate.manual_pages("heldout", 10 ** 6, RENDERED, [data.TRUTH]):
        cls, boxes = predict(model, img)
        found = boxes[np.isin(cls, text)]
        blocks = next(iter(truths.values()))
        blocks = blocks[np.isin(blocks[:, 0], text)][:, 1:]
        if not len(found) or not len(blocks):
            continue
        m = iou_matrix(found, blocks)[0]
        for j, b in enumerate(blocks):
            k = int(m[:, j].argmax())
            if m[k, j] >= 0.5:
                f = found[k]
                out.append([f[0] - b[0], f[1] - b[1], b[2] - f[2], b[3] - f[3], b[2] - b[0]])
    return np.array(out).reshape(-1, 5)


def loose(model, pages, side, one_line):
    """[N, 6]: left, top, right, bottom offsets outside the block in input
    pixels, the IoU, and 1 for a one-line block; one row per block with a
    nearest found box."""
    text = evaluate.GROUPS["text_blocks"]
    out = []
    for img, regions in pages:
        h, w = img.shape[:2]
        cls, boxes = predict(model, img)
        found = boxes[np.isin(cls, text)]
        blocks = regions[np.isin(regions[:, 0], text)][:, 1:]
        if not len(found) or not len(blocks):
            continue
        m, inter, _, area_t = iou_matrix(found, blocks)
        held = inter / np.maximum(area_t, 1e-9) >= 0.8
        sx, sy = side / w, side / h
        for j, b in enumerate(blocks):
            score = np.where(held[:, j], m[:, j], 0)
            k = int(score.argmax())
            if score[k] < 0.25:
                continue
            f = found[k]
            out.append([(b[0] - f[0]) * sx, (b[1] - f[1]) * sy, (f[2] - b[2]) * sx, (f[3] - b[3]) * sy, m[k, j],
                        float(b[3] - b[1] <= one_line(img))])
    return np.array(out).reshape(-1, 6)


def main():
    side, args = evaluate.int_option(sys.argv[1:], "--side")
    _, _, args = data.manuals_option(args)
    looseness = "--loose" in args
    args = [a for a in args if a != "--loose"]
    checkpoint = args[0] if args else os.path.join(HERE, "runs", "step41100.pt")
    model = graph(checkpoint, side=side)
    if looseness:
        manual = ((img, next(iter(t.values()))) for img, t, _ in
                  evaluate.manual_pages("heldout", 10 ** 6, RENDERED, [data.TRUTH]))
        sets = (("held-out manuals", manual, lambda img: ONE_LINE),
                # Generated pages are 75 to 300 dpi: a line of body type is 1.5 % of the page's height or less.
                ("generated", generated_heldout(150), lambda img: 0.02 * img.shape[0]))
        print(f"{checkpoint} (truth {data.TRUTH}): found sides outside the block, pixels of the {model.side} input,"
              " median (quartiles); boxes failing IoU 0.5")
        for name, pages, one_line in sets:
            d = loose(model, pages, model.side, one_line)
            for kind, part in (("one-line", d[d[:, 5] == 1]), ("taller", d[d[:, 5] == 0])):
                sides = " ".join(f"{s} {np.median(part[:, i]):+.1f} ({np.percentile(part[:, i], 25):+.1f}, "
                                 f"{np.percentile(part[:, i], 75):+.1f})"
                                 for i, s in enumerate(("left", "top", "right", "bottom")))
                print(f"  {name}, {kind} ({len(part)}): {sides}; {100 * np.mean(part[:, 4] < 0.5):.0f} % under 0.5")
        return
    d = shortfalls(model)
    print(f"{checkpoint}: {len(d)} blocks matched; found edge over {SHORT} px inside the block")
    for lo, hi in WIDTHS:
        part = d[(d[:, 4] >= lo) & (d[:, 4] < (hi or np.inf))]
        shares = " ".join(f"{name} {100 * np.mean(part[:, i] > SHORT):.0f} %"
                          for i, name in enumerate(("left", "top", "right", "bottom")))
        print(f"  width {lo} to {hi or 'page'} px ({len(part)}): {shares}")


if __name__ == "__main__":
    main()
