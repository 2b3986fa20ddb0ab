#!/usr/bin/env python3
"""Where found text boxes fall short of the held-out manual blocks they
match (IoU 0.5, truth 2, 100 dpi): per side, how often the found edge lies
more than 8 pixels inside the block, by the block's width. The text area
a checkpoint loses is mostly the right edges of wide blocks, which a larger
input makes worse.
    /usr/bin/python3 edges.py [checkpoint] [--side N]"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import evaluate  # noqa: E402
from data import RENDERED, TRUTH  # noqa: E402
from export import graph  # noqa: E402
from misses import iou_matrix, predict  # noqa: E402

WIDTHS = ((0, 200), (200, 450), (450, None))  # pixels at 100 dpi
SHORT = 8


def shortfalls(model):
    """[N, 5]: left, top, right, bottom (pixels the found edge lies inside the
    block; negative outside) and the block's width, one row per matched block."""
    text = evaluate.GROUPS["text_blocks"]
    out = []
    for img, truths in evaluate.manual_pages("heldout", 10 ** 6, RENDERED, [TRUTH]):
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


def main():
    side, args = evaluate.side_option(sys.argv[1:])
    checkpoint = args[0] if args else os.path.join(HERE, "runs", "last.pt")
    d = shortfalls(graph(checkpoint, side=side))
    print(f"{checkpoint}: {len(d)} blocks matched; found edge over {SHORT} px inside the block")
    for lo, hi in WIDTHS:
        part = d[(d[:, 4] >= lo) & (d[:, 4] < (hi or np.inf))]
        shares = " ".join(f"{name} {100 * np.mean(part[:, i] > SHORT):.0f} %"
                          for i, name in enumerate(("left", "top", "right", "bottom")))
        print(f"  width {lo} to {hi or 'page'} px ({len(part)}): {shares}")


if __name__ == "__main__":
    main()
