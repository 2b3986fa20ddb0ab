#!/usr/bin/env python3
"""Scores the exported layout graph as the program runs it (page squashed
to 800 x 800 by OpenCV, rows kept from score 0.3) at IoU 0.5: text blocks
(every text label, one group) and tables, on held-out generated pages and
on rendered pages of the held-out manuals; writes evaluation.json.
    /usr/bin/python3 evaluate.py [runs/last.pt] [generated pages]
"""
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, SIDE, generated_heldout, real_heldout  # noqa: E402
from detector import Exported, match, program_input, scores  # noqa: E402
from export import INPUT, ROWS, load  # noqa: E402
from layouts import TABLE, TEXT_CLASSES  # noqa: E402

MIN_SCORE = 0.3
GROUPS = {"text_blocks": TEXT_CLASSES, "tables": (TABLE,)}


def evaluate(model, pages):
    totals = {g: np.zeros(3) for g in GROUPS}
    per_class = {}
    for img, regions in pages:
        h, w = img.shape[:2]
        with torch.no_grad():
            rows = model(program_input(img, INPUT), torch.tensor([[h * 1.0, w * 1.0]]), torch.ones(1, 2)).numpy()
        rows = rows[rows[:, 1] >= MIN_SCORE]
        rows = rows[np.argsort(-rows[:, 1])]
        boxes = rows[:, 2:6] * [w / INPUT, h / INPUT, w / INPUT, h / INPUT]
        for name, group in GROUPS.items():
            p = boxes[np.isin(rows[:, 0], group)]
            t = regions[np.isin(regions[:, 0], group)][:, 1:]
            totals[name] += [match(p, t), len(p), len(t)]
        for c in CLASSES:
            p = boxes[rows[:, 0] == c]
            t = regions[regions[:, 0] == c][:, 1:]
            per_class.setdefault(int(c), np.zeros(3))
            per_class[int(c)] += [match(p, t), len(p), len(t)]
    out = {name: scores(*v) for name, v in totals.items()}
    out["per_label"] = {str(c): scores(*v) for c, v in per_class.items() if v[1] or v[2]}
    return out


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 150
    model = Exported(load(checkpoint), CLASSES, SIDE, ROWS, False).eval()
    result = {"generated": evaluate(model, generated_heldout(count)), "real_pdf_pages": evaluate(model, real_heldout()),
              "checkpoint_step": torch.load(checkpoint)["state"]["step"]}
    print(json.dumps(result, indent=1))
    with open(os.path.join(HERE, "evaluation.json"), "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
