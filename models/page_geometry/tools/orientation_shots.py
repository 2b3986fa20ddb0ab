#!/usr/bin/env python3
"""Desk photographs whose page stands upright, for checking the program's
orientation decisions: each kind of the geometry scenes (flat sheets with
colour graphics and nearly blank pages among them, curved and crumpled
sheets, receipts, cards, book pages), drawn from the pages of a set's split
(models/SETS.md): `val` the held-out pages, `test` the test pages with a seed
of their own. Only scenes whose page lies within 45 degrees of upright
are kept (the grid needed no quarter turn), so the right correction of the
photo turned clockwise by t is 360 - t; the program's runner turns them.
    /usr/bin/python3 tools/orientation_shots.py out_folder [per_kind] [long_side] [kind,kind...] [--set test]
writes kind_index.png, one a scene."""
import argparse
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import data  # noqa: E402
import pages  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402

# Scene i of kind k comes from its own stream [seed, k, i].
SETS = {
    "val": dict(seed=9596, split="heldout"),
    "test": dict(seed=9696, split="test"),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("per_kind", nargs="?", type=int, default=25)
    ap.add_argument("long_side", nargs="?", type=int, default=2000)
    ap.add_argument("kinds", nargs="?", default=",".join(data.KINDS))
    ap.add_argument("--set", default="val", choices=sorted(SETS))
    args = ap.parse_args()
    chosen = SETS[args.set]
    kinds = args.kinds.split(",")
    os.makedirs(args.folder, exist_ok=True)
    pages.pin_heldout_text()
    pdf = PdfPages(chosen["split"])
    if not len(pdf):
        raise SystemExit(f"no rendered {chosen['split']} pages: run models/common/render_pdfs.py")
    for k, kind in enumerate(data.KINDS):
        if kind not in kinds:
            continue
        for i in range(args.per_kind):
            rng = np.random.default_rng([chosen["seed"], k, i])
            while True:
                s = data.geometry_scene(rng, args.long_side, PagePool(pdf, fresh=1.0), kind)
                if s.turns == 0:
                    break
            name = f"{kind}_{i:03d}.png"
            cv2.imwrite(os.path.join(args.folder, name), cv2.cvtColor(s.image, cv2.COLOR_RGB2BGR))
            print(name, s.image.shape[1], s.image.shape[0], flush=True)


if __name__ == "__main__":
    main()
