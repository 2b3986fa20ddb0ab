#!/usr/bin/env python3
"""Scores the exported cell detector graph as the program runs it (table
raster squashed to 640 x 640 by OpenCV, rows kept from score 0.5): cell F1
at IoU 0.5 on held-out ruled, partly ruled and unruled tables; writes
evaluation.json.
    /usr/bin/python3 evaluate.py [runs/last.pt] [tables per style]
"""
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, SIDE, heldout  # noqa: E402
from detector import Exported, match, program_input, scores  # noqa: E402
from export import INPUT, ROWS, load  # noqa: E402

MIN_SCORE = 0.5


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    model = Exported(load(checkpoint), CLASSES, SIDE, ROWS, True).eval()
    result = {"checkpoint_step": torch.load(checkpoint)["state"]["step"]}
    for style in ("ruled", "partial", "unruled"):
        total = np.zeros(3)
        exact_tables = 0
        for img, cells in heldout(count, style):
            h, w = img.shape[:2]
            with torch.no_grad():
                rows = model(program_input(img, INPUT), torch.tensor([[h * 1.0, w * 1.0]]), torch.ones(1, 2)).numpy()
            rows = rows[rows[:, 1] >= MIN_SCORE]
            rows = rows[np.argsort(-rows[:, 1])]
            hits = match(rows[:, 2:6], cells)
            total += [hits, len(rows), len(cells)]
            exact_tables += int(hits == len(cells) == len(rows))
        result[style] = dict(scores(*total), tables=count, tables_all_cells_exact=exact_tables)
    print(json.dumps(result, indent=1))
    with open(os.path.join(HERE, "evaluation.json"), "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
