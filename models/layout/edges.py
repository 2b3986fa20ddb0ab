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
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import evaluate  # noqa: E402
from data import RENDERED, TRUTH  # noqa: E402
from detector import program_input  # noqa: E402
from export import INPUT, graph  # noqa: E402

WIDTHS = ((0, 200), (200, 450), (450, None))  # pixels at 100 dpi
SHORT = 8


def shortfalls(model):
    """[N, 5]: left, top, right, bottom (pixels the found edge lies inside the
    block; negative outside) and the block's width, one row per matched block."""
    text = evaluate.GROUPS["text_blocks"]
    out = []
    for img, truths in evaluate.manual_pages("heldout", 10 ** 6, RENDERED, [TRUTH]):
        h, w = img.shape[:2]
        with torch.no_grad():
            rows = model(program_input(img, INPUT), torch.tensor([[h * 1.0, w * 1.0]]), torch.ones(1, 2)).numpy()
        rows = rows[(rows[:, 1] >= evaluate.MIN_SCORE) & np.isin(rows[:, 0], text)]
        found = rows[:, 2:6] * [w / INPUT, h / INPUT, w / INPUT, h / INPUT]
        blocks = next(iter(truths.values()))
        for b in blocks[np.isin(blocks[:, 0], text)][:, 1:]:
            if not len(found):
                break
            inter = (np.clip(np.minimum(found[:, 2], b[2]) - np.maximum(found[:, 0], b[0]), 0, None) *
                     np.clip(np.minimum(found[:, 3], b[3]) - np.maximum(found[:, 1], b[1]), 0, None))
            union = ((found[:, 2] - found[:, 0]) * (found[:, 3] - found[:, 1]) +
                     (b[2] - b[0]) * (b[3] - b[1]) - inter)
            k = int(np.argmax(inter / union))
            if inter[k] / union[k] >= 0.5:
                f = found[k]
                out.append([f[0] - b[0], f[1] - b[1], b[2] - f[2], b[3] - f[3], b[2] - b[0]])
    return np.array(out).reshape(-1, 5)


def main():
    args = sys.argv[1:]
    side = None
    if "--side" in args:
        k = args.index("--side")
        side = int(args[k + 1])
        args = args[:k] + args[k + 2:]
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
