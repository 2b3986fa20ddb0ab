#!/usr/bin/env python3
"""What manual truth 3 changes against truth 2 (data.truth3): per manual set
(each held-out manual; the training pages' program manuals and TeX Live
package manuals), the text blocks in each truth, the pages changed and the
blocks each rule joined or left out; with a folder and page names, draws
those pages (truth 2 blue, truth 3 green, the text lines grey, monospaced
ones orange) for looking at.
    /usr/bin/python3 truths.py [folder page ...]    (page: heldout/gnuplot-0239)"""
import collections
import os
import sys

import cv2

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from layouts import TEXT  # noqa: E402


def counts():
    for split in ("heldout", "train"):
        pages = data.RealPages(split)
        sets = collections.defaultdict(collections.Counter)
        for path in pages.files:
            t2 = pages.regions(path, truth=2)
            t3, rules = data.truth3(t2, path)
            name = os.path.basename(path).rsplit("-", 1)[0]
            if split == "train":
                name = "train, TeX Live" if name.startswith(data.TEXLIVE) else "train, programs"
            c = sets[name]
            c.update(pages=1, truth2=int((t2[:, 0] == TEXT).sum()), truth3=int((t3[:, 0] == TEXT).sum()),
                     changed=int(len(t2) != len(t3)))
            c.update(rules)
        for name, c in sorted(sets.items()):
            print(f"{name}: {c['pages']} pages, text blocks {c['truth2']} -> {c['truth3']},"
                  f" {c['changed']} pages changed; joined as continued lines {c['continued']},"
                  f" as listing rows {c['listing']}; left out inside charts {c['chart']}")


def draw(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        split, stem = name.split("/")
        path = os.path.join(data.CACHE, split, stem + ".json")
        img = cv2.imread(path[:-5] + ".png")
        for x1, y1, x2, y2, pitch, _ in data.page_lines(path):
            cv2.rectangle(img, (int(x1), int(y1)), (int(x2), int(y2)), (0, 160, 255) if pitch else (180, 180, 180), 1)
        pages = data.RealPages(split)
        for truth, colour, pad in ((2, (255, 0, 0), 1), (3, (0, 170, 0), 3)):
            for _, x1, y1, x2, y2 in pages.regions(path, truth=truth):
                cv2.rectangle(img, (int(x1) - pad, int(y1) - pad), (int(x2) + pad, int(y2) + pad), colour, 1)
        img = cv2.resize(img, None, fx=2, fy=2, interpolation=cv2.INTER_NEAREST)
        cv2.imwrite(os.path.join(folder, stem + ".png"), img)


if __name__ == "__main__":
    if len(sys.argv) > 2:
        draw(sys.argv[1], sys.argv[2:])
    else:
        counts()
