#!/usr/bin/env python3
"""A desk photograph of one page for the simulated camera, with its true
outline beside it (photo.png, photo.json): drawn by the geometry scenes from
held-out pages at the camera's own size, so the program's document mode can
be watched cropping a page whose place is known.
    /usr/bin/python3 tools/desk_photo.py out_folder [kind] [seed] [long_side]
Then QUILLO_CAMERA_BACKEND=fake QUILLO_FAKE_CAMERA="image=out_folder/photo.png;still=4000x3000"."""
import json
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import data  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402


def main():
    folder = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else "flat"
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    long_side = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    rng = np.random.default_rng([seed, 4, 3])
    # The camera's frame is 4:3 landscape: redraw until the photo is too.
    while True:
        s = data.geometry_scene(rng, long_side, PagePool(PdfPages("heldout")), kind)
        h, w = s.image.shape[:2]
        if abs(w / h - 4 / 3) < 0.01:
            break
    os.makedirs(folder, exist_ok=True)
    cv2.imwrite(os.path.join(folder, "photo.png"), cv2.cvtColor(s.image, cv2.COLOR_RGB2BGR))
    json.dump(dict(kind=kind, size=[w, h], outline=data.outline(s.grid).round(2).tolist(), aspect=s.aspect),
              open(os.path.join(folder, "photo.json"), "w"))
    print(os.path.join(folder, "photo.png"), w, h)


if __name__ == "__main__":
    main()
