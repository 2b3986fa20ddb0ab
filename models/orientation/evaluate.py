#!/usr/bin/env python3
"""Measures the orientation classifier on held-out real pages.

Every rendered page of the held-out PDF manuals (manuals never used in
training) is turned each of the four ways and decided as the program
decides: the six views, views with too little ink dropped, each view's vote
weighted by its ink and by the classifier's margin, the largest total wins.
Pages that give no view (blank pages) are counted apart. Also reports the
accuracy of the single centre view, which is what the structured pipeline
and the conversion preprocessor use. A graph (.onnx) in place of the
checkpoint is scored in the program's ONNX Runtime, as shipped.
    /usr/bin/python3 evaluate.py [runs/last.pt | graph.onnx] [folder of page images | test_pages.txt] [output json]
"""
import glob
import json
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import parity  # noqa: E402
from net import OrientNet  # noqa: E402
from views import NAMES, ink_weight, tensor, turn, view  # noqa: E402


def decide(net, page):
    """(winner class or None, centre-view class or None)."""
    acc = np.zeros(4)
    total = 0.0
    centre = None
    for name in NAMES:
        v = view(page, name)
        if v is None:
            continue
        weight = ink_weight(v)
        if weight < 0.03:
            continue
        p = net(tensor(v)[None])
        best = int(np.argmax(p))
        if name == "center":
            centre = best
        second = max(0.0, max(p[i] for i in range(4) if i != best))
        w = (min(max(0.0, p[best] - second), 0.75) + 0.25) * weight
        acc += p * w
        total += w
    if total <= 0:
        return None, centre
    return int(np.argmax(acc)), centre


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", ".cache", "pages", "heldout")
    target = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "evaluation.json")
    torch.set_num_threads(1)
    if checkpoint.endswith(".onnx"):
        net = parity.Served(checkpoint, "x", (1, 3, 224, 224), 4)
    else:
        model = OrientNet()
        model.load_state_dict(torch.load(checkpoint)["model"])
        model.eval()

        def net(x):
            with torch.no_grad():
                return torch.softmax(model(torch.from_numpy(x)), 1)[0].numpy()
    if folder.endswith(".txt"):
        # A committed list of rendered test pages (test_pages.txt): the set
        # cannot shift with what a machine rendered.
        pages_dir = os.path.join(HERE, "..", ".cache", "pages", "test")
        with open(folder) as f:
            files = [os.path.join(pages_dir, name) for name in f.read().split()]
        missing = [p for p in files if not os.path.exists(p)]
        if missing:
            sys.exit(f"{len(missing)} listed pages not rendered, e.g. {missing[0]} (common/render_pdfs.py)")
    else:
        files = sorted(glob.glob(os.path.join(folder, "*.png")))
    right = wrong = blank = centre_right = centre_total = 0
    mistakes = []
    for path in files:
        page = cv2.cvtColor(cv2.imread(path), cv2.COLOR_BGR2RGB)
        # The program sees pages at scan resolution: 100-dpi renders are
        # scaled to about 200 dpi, as a 1700-pixel-wide letter page.
        page = cv2.resize(page, None, fx=2, fy=2, interpolation=cv2.INTER_CUBIC)
        for k in range(4):
            winner, centre = decide(net, turn(page, k))
            if winner is None:
                blank += 1
                continue
            if winner == k:
                right += 1
            else:
                wrong += 1
                mistakes.append((os.path.basename(path), k, winner))
            if centre is not None:
                centre_total += 1
                centre_right += int(centre == k)
    decided = right + wrong
    result = {"pages": len(files), "decisions": decided, "accuracy": right / max(decided, 1),
              "no usable view": blank, "centre view accuracy": centre_right / max(centre_total, 1),
              "mistakes": mistakes}
    print(json.dumps(result, indent=2))
    with open(target, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
