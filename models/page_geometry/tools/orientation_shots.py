#!/usr/bin/env python3
"""Desk photographs whose page stands upright, for checking the program's
orientation decisions: each kind of the geometry scenes (flat sheets with
colour graphics and nearly blank pages among them, curved and crumpled
sheets, receipts, cards, book pages), drawn from the held-out pages of the
validation split. Only scenes whose page lies within 45 degrees of upright
are kept (the grid needed no quarter turn), so the right correction of the
photo turned clockwise by t is 360 - t; the program's runner turns them.
    /usr/bin/python3 tools/orientation_shots.py out_folder [per_kind] [long_side] [kind,kind...]
writes kind_index.png, one a scene."""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import data  # noqa: E402
import pages  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402

SEED = 9596


def main():
    folder = sys.argv[1]
    per_kind = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    long_side = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    kinds = sys.argv[4].split(",") if len(sys.argv) > 4 else data.KINDS
    os.makedirs(folder, exist_ok=True)
    pages.pin_heldout_text()
    pdf = PdfPages("heldout")
    for k, kind in enumerate(data.KINDS):
        if kind not in kinds:
            continue
        for i in range(per_kind):
            rng = np.random.default_rng([SEED, k, i])
            while True:
                s = data.geometry_scene(rng, long_side, PagePool(pdf, fresh=1.0), kind)
                if s.turns == 0:
                    break
            name = f"{kind}_{i:03d}.png"
            cv2.imwrite(os.path.join(folder, name), cv2.cvtColor(s.image, cv2.COLOR_RGB2BGR))
            print(name, s.image.shape[1], s.image.shape[0], flush=True)


if __name__ == "__main__":
    main()
