"""Training and held-out tables for the cell detector: tables drawn alone
(layouts.table_crop), ruled, partly ruled and unruled, squashed to the
net's square as the program squashes a table region."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from detector import augment, squash  # noqa: E402
from layouts import table_crop  # noqa: E402

CLASSES = (0,)  # "cell"
SIDE = 448
SEED = 4747


def sample(rng):
    img, cells, _ = table_crop(rng)
    img, boxes = squash(augment(rng, img), cells, SIDE)
    return img, boxes, np.zeros(len(boxes), np.int64)


def heldout(count, style, seed=474700):
    """Tables of one style the training never drew."""
    rng = np.random.default_rng([seed, ("ruled", "partial", "unruled").index(style)])
    for _ in range(count):
        img, cells, _ = table_crop(rng, style)
        yield augment(rng, img), cells
