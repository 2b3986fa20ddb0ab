#!/usr/bin/env python3
"""The generator's close lists (layouts.close_list) for looking at before
training on them: a dozen drawn with their labels (text blocks green, other
labels blue), each cropped from its page, three to a PNG; and with --hash a
digest of 24 pages (image and boxes) drawn as training draws them, to show
that a share of 0 draws the pages as before (run it on the code before the
lists and after: the same digest; the keyword is passed only when not 0);
with --pages a dozen whole generated pages with training's shares
(data.SIGNATURES, data.CLOSE_LISTS and the rest), drawn the same way, two
to a PNG: the first dozen of the stream that hold a close list (about one
page in eight does), so the lists are seen beside what else training draws.
    /usr/bin/python3 lists.py folder [--seed 4712] [--pages]
    /usr/bin/python3 lists.py --hash [share]
"""
import hashlib
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import layouts  # noqa: E402


def digest(share):
    rng = np.random.default_rng(4711)
    d = hashlib.sha1()
    extra = {"close_lists": share} if share else {}
    for k in range(24):
        img, regions = layouts.layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))), close_set=True,
                                           tight_tables=True, signatures=[0.0, 0.04, 0.10][k % 3],
                                           tight_signatures=0.5, **extra)
        d.update(np.ascontiguousarray(img).tobytes())
        d.update(np.asarray(regions, np.float64).tobytes())
    return d.hexdigest()


def draw(folder, seed, count=12):
    spans = []
    original = layouts.close_list

    def watched(rng, ink, close, x0, x1, cy, *rest):
        end = original(rng, ink, close, x0, x1, cy, *rest)
        spans.append((x0, cy, x1, end))
        return end

    layouts.close_list = watched
    rng = np.random.default_rng(seed)
    tiles = []
    try:
        while len(tiles) < count:
            spans.clear()
            img, regions = layouts.layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))), close_set=True,
                                               close_lists=1.0)
            if not spans:
                continue
            out = labelled(img, regions)
            # The page's first list only: one a page shows more kinds of page.
            x0, y0, x1, y1 = spans[0]
            crop = out[max(0, int(y0) - 10):int(y1), max(0, int(x0) - 10):int(x1) + 10]
            tiles.append(cv2.resize(crop, None, fx=640 / crop.shape[1], fy=640 / crop.shape[1],
                                    interpolation=cv2.INTER_AREA))
    finally:
        layouts.close_list = original
    os.makedirs(folder, exist_ok=True)
    for k in range(0, count, 3):
        cv2.imwrite(os.path.join(folder, f"lists{k // 3}.png"),
                    np.vstack([cv2.copyMakeBorder(t, 6, 6, 0, 0, cv2.BORDER_CONSTANT, value=(0, 0, 0))
                               for t in tiles[k:k + 3]]))


def labelled(img, regions):
    out = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
    for c, *b in regions:
        b = np.array(b).astype(int)
        cv2.rectangle(out, tuple(b[:2] - 2), tuple(b[2:] + 2), (0, 160, 0) if c == layouts.TEXT else (230, 0, 0), 1)
    return out


def draw_pages(folder, seed, count=12):
    """Whole pages as training draws its generated ones (before the
    augmentation), those with a close list only."""
    import data
    rng = np.random.default_rng(seed)
    os.makedirs(folder, exist_ok=True)
    tiles = []
    original = layouts.close_list
    drawn = []

    def watched(*args):
        drawn.append(1)
        return original(*args)

    layouts.close_list = watched
    pages = 0
    try:
        while len(tiles) < count:
            drawn.clear()
            pages += 1
            img, regions = layouts.layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))),
                                               close_set=data.CLOSE_SET, tight_tables=data.TIGHT_TABLES,
                                               signatures=data.SIGNATURES, tight_signatures=data.TIGHT_SIGNATURES,
                                               close_lists=data.CLOSE_LISTS)
            if drawn:
                tiles.append(labelled(img, regions))
    finally:
        layouts.close_list = original
    print(f"{count} of {pages} pages hold a close list")
    for k, out in enumerate(tiles):
        tiles[k] = cv2.resize(out, (1000, int(round(out.shape[0] * 1000 / out.shape[1]))),
                              interpolation=cv2.INTER_AREA)
    for k in range(0, count, 2):
        pair = tiles[k:k + 2]
        h = max(t.shape[0] for t in pair)
        cv2.imwrite(os.path.join(folder, f"pages{k // 2}.png"),
                    np.hstack([cv2.copyMakeBorder(t, 0, h - t.shape[0], 6, 6, cv2.BORDER_CONSTANT, value=(0, 0, 0))
                               for t in pair]))


if __name__ == "__main__":
    if sys.argv[1] == "--hash":
        print(digest(float(sys.argv[2]) if len(sys.argv) > 2 else 0.0))
    else:
        seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 4712
        (draw_pages if "--pages" in sys.argv else draw)(sys.argv[1], seed)
