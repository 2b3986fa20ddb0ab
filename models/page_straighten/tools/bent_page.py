#!/usr/bin/env python3
"""Writes a drawn page (the pinned held-out text) bent by one warp of a
kind, at a camera's size, beside its flat original: a picture for the
simulated camera when the capture's straightening is looked at.
    /usr/bin/python3 tools/bent_page.py <out.png> [kind] [seed] [long side]
"""
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common"))
import data  # noqa: E402
import pages  # noqa: E402


def main():
    out = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else "curl"
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    long_side = int(sys.argv[4]) if len(sys.argv) > 4 else 3200
    pages.pin_heldout_text(True)
    rng = np.random.default_rng([seed, 77])
    page = pages.text_page(rng)
    s = long_side / max(page.shape[:2])
    page = cv2.resize(page, (int(page.shape[1] * s), int(page.shape[0] * s)), interpolation=cv2.INTER_CUBIC)
    d, _ = data.make_warp(rng, kind)
    bent = data.bend(page, d, data.desk_colour(rng))
    cv2.imwrite(out, cv2.cvtColor(bent, cv2.COLOR_RGB2BGR))
    cv2.imwrite(os.path.splitext(out)[0] + "-flat.png", cv2.cvtColor(page, cv2.COLOR_RGB2BGR))
    print(out, bent.shape[1], "x", bent.shape[0])


if __name__ == "__main__":
    main()
