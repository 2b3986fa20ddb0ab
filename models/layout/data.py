"""Training and held-out pages for the layout detector: generated laid-out
pages (layouts.layout_page) and rendered manual pages with the blocks of
their own text positions (pdf_blocks.py), squashed to the net's square."""
import glob
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from detector import augment, squash  # noqa: E402
from layouts import CLASSES, layout_page  # noqa: E402

SIDE = 512
SEED = 47
CACHE = os.path.join(HERE, "..", ".cache", "blocks")


class RealPages:
    def __init__(self, split):
        self.files = sorted(glob.glob(os.path.join(CACHE, split, "*.json")))

    def load(self, path):
        img = cv2.imread(path[:-5] + ".png", cv2.IMREAD_COLOR)
        with open(path) as f:
            regions = np.array(json.load(f), np.float32).reshape(-1, 5)
        return cv2.cvtColor(img, cv2.COLOR_BGR2RGB), regions


_real = None


def sample(rng, real_share=0.25):
    """(image [SIDE, SIDE, 3], boxes [N, 4], classes [N]) for training."""
    global _real
    if _real is None:
        _real = RealPages("train")
    if _real.files and rng.random() < real_share:
        img, regions = _real.load(_real.files[rng.integers(len(_real.files))])
    else:
        img, regions = layout_page(rng)
    img = augment(rng, img)
    img, boxes = squash(img, regions[:, 1:], SIDE)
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


__all__ = ["CLASSES", "SIDE", "SEED", "sample", "generated_heldout", "real_heldout"]
