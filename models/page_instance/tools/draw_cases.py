#!/usr/bin/env python3
"""Draws scenes of scenes.lost_region_scene with training pages and writes
them as contact sheets, each photo with its label's outlines (green the
first page, red the second) and its case written on it, to look at what a
run with --lost-regions trains on.
    /usr/bin/python3 draw_cases.py [--count 36] [--seed 1] [--case shadow] [--spread-colourful 0.25]
        [--shadow-clutter 0.5] [--crease-shadows 0.3] [--lost-cases ...] [--spread-share ...]
        [--overlap-share ...] [--tinted-curved 0.1 [--tinted-dense [--tinted-uneven]]] out_folder
"""
import argparse
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, os.path.join(HERE, "..", "common"))

import scenes  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402

TILE = 360


def tile(scene):
    return outlined(scene.image, scene.label, scene.kind)


def outlined(photo, label, text, size=TILE, font=0.5):
    """The photo in a size-pixel square with its label's outlines (green the
    first page, red the second) and text written under it."""
    img = photo[..., ::-1].copy()
    for value, colour in ((1, (0, 255, 0)), (2, (0, 0, 255))):
        contours, _ = cv2.findContours((label == value).astype(np.uint8), cv2.RETR_EXTERNAL,
                                       cv2.CHAIN_APPROX_NONE)
        cv2.drawContours(img, contours, -1, colour, 2)
    s = size / max(img.shape[:2])
    img = cv2.resize(img, None, fx=s, fy=s, interpolation=cv2.INTER_AREA)
    out = np.zeros((size, size, 3), np.uint8)
    out[:img.shape[0], :img.shape[1]] = img
    cv2.putText(out, text, (4, size - 8), cv2.FONT_HERSHEY_SIMPLEX, font, (255, 255, 0), 1)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--count", type=int, default=36)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--size", type=int, default=640)
    ap.add_argument("--case", default="", help="draw only this case (scenes.LOST_CASES)")
    scenes.lost_region_options(ap)
    args = ap.parse_args()
    if args.case:
        args.lost_cases = args.case
    scenes.use_lost_region_options(ap, args)
    os.makedirs(args.out, exist_ok=True)
    rng = np.random.default_rng(args.seed)
    pool = PagePool(PdfPages("train"), edge=True)
    tiles = [tile(scenes.lost_region_scene(rng, args.size, pool, edge_ink=True)) for _ in range(args.count)]
    for k in range(0, len(tiles), 12):
        part = tiles[k:k + 12] + [np.zeros((TILE, TILE, 3), np.uint8)] * (-len(tiles[k:k + 12]) % 4)
        rows = [np.hstack(part[r:r + 4]) for r in range(0, len(part), 4)]
        cv2.imwrite(os.path.join(args.out, f"sheet{k // 12:02d}.jpg"), np.vstack(rows), [cv2.IMWRITE_JPEG_QUALITY, 85])


if __name__ == "__main__":
    main()
