"""Training and held-out pages for the layout detector: generated laid-out
pages (layouts.layout_page) and rendered manual pages with the blocks of
their own text positions (pdf_blocks.py), at the sizes pages come to the
program (100 to 300 dpi), brought to the net's square through the program's
own 800-pixel input."""
import glob
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from detector import augment, program_square  # noqa: E402
from layouts import CLASSES, layout_page  # noqa: E402

# The net sees the page at 512; from step 5 455 it predicts on an S/4 grid (S/8 before)
# so that a paragraph gap of a 100 dpi page squashed to the square spans a cell.
SIDE = 512
FINE = True
SEED = 47
INPUT = 800  # the program's input square
# From step 8 700 box edges also learn from an edge loss that costs an edge
# inside the true block three times one outside: the program reads text only
# inside found regions, and what was lost were first lines and left edges.
EDGE_WEIGHT = 0.2
INSIDE = 3.0
CACHE = os.path.join(HERE, "..", ".cache", "blocks")


class RealPages:
    def __init__(self, split):
        self.files = sorted(glob.glob(os.path.join(CACHE, split, "*.json")))
        # A page's chance falls with the square root of its manual's share:
        # the short reference cards and guides are laid out unlike the long
        # manuals and would otherwise be a page in a hundred.
        manual = [os.path.basename(f).rsplit("-", 1)[0] for f in self.files]
        counts = {m: manual.count(m) for m in set(manual)}
        weight = np.array([counts[m] ** -0.5 for m in manual])
        self.chance = weight / weight.sum() if len(weight) else weight

    def pick(self, rng):
        return self.files[rng.choice(len(self.files), p=self.chance)]

    def load(self, path):
        img = cv2.imread(path[:-5] + ".png", cv2.IMREAD_COLOR)
        with open(path) as f:
            regions = np.array(json.load(f), np.float32).reshape(-1, 5)
        return cv2.cvtColor(img, cv2.COLOR_BGR2RGB), regions


_real = None


def sample(rng, real_share=0.5, side=SIDE):
    """(image [side, side, 3], boxes [N, 4], classes [N]) for training."""
    global _real
    if _real is None:
        _real = RealPages("train")
    if _real.files and rng.random() < real_share:
        img, regions = _real.load(_real.pick(rng))
        if rng.random() < 0.6:
            # The manuals are rendered at 100 dpi; pages come finer.
            f = rng.uniform(1.4, 3.0)
            img = cv2.resize(img, None, fx=f, fy=f, interpolation=cv2.INTER_CUBIC)
            regions = regions * [1, f, f, f, f]
    else:
        # Page widths of 75 to 300 dpi A4 scans, drawn at that size.
        img, regions = layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))))
    img = augment(rng, img, fast=True)
    img, boxes = program_square(img, regions[:, 1:], INPUT, side)
    return img, boxes, regions[:, 0]


def generated_heldout(count, seed=4700):
    """Pages the training never drew: a seed outside its streams."""
    rng = np.random.default_rng(seed)
    for _ in range(count):
        img, regions = layout_page(rng)
        yield augment(rng, img), regions


def real_heldout():
    pages = RealPages("heldout")
    for path in pages.files:
        yield pages.load(path)


__all__ = ["CLASSES", "SIDE", "FINE", "SEED", "EDGE_WEIGHT", "INSIDE", "sample", "generated_heldout", "real_heldout"]
