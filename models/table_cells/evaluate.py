#!/usr/bin/env python3
"""Scores the exported cell detector graph as the program runs it (table
raster squashed to 640 x 640 by OpenCV, rows kept from score 0.5): cell F1
at IoU 0.5 on held-out ruled, partly ruled and unruled tables, and how many
tables come out with their true rows and columns once cell edges are
snapped to lines as the program snaps them; writes evaluation.json.
    /usr/bin/python3 evaluate.py [runs/last.pt] [tables per style] [output json] [seed]
A seed other than the held-out set's draws a fresh set, to check a
checkpoint chosen on the held-out figures on tables it was not chosen by.
"""
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import heldout  # noqa: E402
from detector import match, scores  # noqa: E402
from export import exported, kept_rows  # noqa: E402
from pages import HELDOUT_TEXT_COMMIT  # noqa: E402


def lines(values, tolerance):
    """Edge positions clustered into lines as the program clusters them:
    sorted, each joining the running mean within tolerance."""
    out = []
    total = count = 0.0
    for v in sorted(values):
        if count and abs(v - total / count) <= tolerance:
            total += v
            count += 1
        else:
            if count:
                out.append(total / count)
            total, count = v, 1.0
    if count:
        out.append(total / count)
    return out


def grid_shape(boxes, width, height):
    """(rows, columns) the program's grid snapping gives these cell boxes."""
    if len(boxes) == 0:
        return 0, 0
    tolerance = max(0.015 * min(width, height), 5.0)
    cols = lines(np.concatenate([boxes[:, 0], boxes[:, 2]]), tolerance)
    rows = lines(np.concatenate([boxes[:, 1], boxes[:, 3]]), tolerance)
    return len(rows) - 1, len(cols) - 1


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    model = exported(checkpoint)
    result = {"checkpoint_step": torch.load(checkpoint)["state"]["step"], "heldout_text_commit": HELDOUT_TEXT_COMMIT}
    for style in ("ruled", "partial", "unruled"):
        total = np.zeros(3)
        exact_tables = 0
        grid_right = 0
        for img, cells in heldout(count, style, *([int(sys.argv[4])] if len(sys.argv) > 4 else [])):
            h, w = img.shape[:2]
            rows = kept_rows(model, img)
            hits = match(rows[:, 2:6], cells)
            total += [hits, len(rows), len(cells)]
            exact_tables += int(hits == len(cells) == len(rows))
            grid_right += int(grid_shape(rows[:, 2:6], w, h) == grid_shape(cells, w, h))
        result[style] = dict(scores(*total), tables=count, tables_all_cells_exact=exact_tables,
                             tables_grid_right=grid_right)
    print(json.dumps(result, indent=1))
    with open(sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "evaluation.json"), "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
