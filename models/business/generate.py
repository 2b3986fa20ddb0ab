"""Business documents with their truth, by split.

    generate.py <split> <count> <folder> [--dpi 200] [--versions born,scan,photo] [--kinds a,b]

writes <folder>/<name>.png and <name>.json for the first `count`
documents of the split (train, validation or test; sets.json fixes each
split's seed, layouts and versions). A document is drawn from its split's
seed and its index alone, so any slice of a split draws the same pages.

Truth (<name>.json): width, height, dpi; texts in reading order, each
{text, box [x1, y1, x2, y2], kinds, ink, pt}; regions as rows [class, x1,
y1, x2, y2] in the layout label table's indices (text blocks grouped from
the texts outside tables); tables {box, rows, cols, ruling, cells [{row,
col, box, text}]}, rows and cols the grid's lines in page pixels. Scanned
and photographed versions map every box through the page's turn or warp
(kept as `homography`) to the axis-aligned box of its corners.
"""
import argparse
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import degrade  # noqa: E402
from documents import KINDS  # noqa: E402
from sheet import DOC_TITLE, HEADER, TABLE, TEXT  # noqa: E402

with open(os.path.join(HERE, "sets.json")) as _f:
    SETS = json.load(_f)

# Colour effects of a scan and of a phone photograph after flattening; the
# geometry (turn, warp) is applied here so that the truth follows it.
SCAN = (("exposure", dict(chance=0.5, gain=(0.85, 1.1), offset=(-20, 10))),
        ("uneven_light", dict(chance=0.5, tilt=0.12, gain=(0.85, 1.05))),
        ("blur", dict(chance=0.4, sigma=(0.4, 1.0))),
        ("noise", dict(chance=0.6, sigma=(2, 7))), ("jpeg", dict(chance=0.6, quality=(45, 90))),
        ("grey", dict(chance=0.2)))
PHOTO = (("uneven_light", dict(tilt=0.25, spot=0.35, clip=(0.4, 1.3), gain=(0.7, 1.1))),
         ("cast_shadow", dict(chance=0.3)), ("colour_cast", dict(spread=0.08)),
         ("blur", dict(chance=0.6, sigma=(0.4, 1.3))), ("noise", dict(sigma=(2, 8))),
         ("jpeg", dict(chance=0.8, quality=(40, 90))), ("jpeg", dict(chance=0.4, quality=(50, 90))))


def document(split, index, dpi=None, version=None, kinds=None):
    """(RGB image, truth, name) of one document of a split."""
    chosen = SETS[split]
    rng = np.random.default_rng([chosen["seed"], index])
    choices = [(k, v) for k, vs in chosen["layouts"].items() for v in vs if not kinds or k in kinds]
    kind, variant = choices[int(rng.integers(len(choices)))]
    dpi = dpi or int(rng.choice(chosen["dpi"]))
    version = version or str(rng.choice(chosen["versions"]))
    sheet = KINDS[kind][0](rng, split, dpi, variant)
    img = np.asarray(sheet.img)
    truth = sheet.truth()
    truth["regions"] += text_blocks(truth)
    truth.update(kind=kind, variant=variant, version=version, split=split, index=index)
    if version != "born":
        img, h = geometry(rng, img, version)
        move(truth, h)
        img = degrade.degrade(rng, img, SCAN if version == "scan" else PHOTO)
    return img, truth, f"{split}-{index:05d}-{kind}-{variant}-{version}"


def geometry(rng, img, version):
    """A scan's small turn, or a photograph's flattening left imperfect
    (a slight perspective and a turn). Returns the image and its homography."""
    h, w = img.shape[:2]
    if version == "scan":
        m = cv2.getRotationMatrix2D((w / 2, h / 2), float(rng.normal(0, 0.6)), 1.0)
        hom = np.vstack([m, [0, 0, 1]])
    else:
        src = np.float32([[0, 0], [w, 0], [w, h], [0, h]])
        dst = src + rng.normal(0, 0.008, (4, 2)).astype(np.float32) * [w, h]
        hom = cv2.getPerspectiveTransform(src, dst.astype(np.float32))
    out = cv2.warpPerspective(img, hom, (w, h), flags=cv2.INTER_LINEAR, borderValue=(245, 245, 245))
    return out, hom


def _map_box(h, box):
    x0, y0, x1, y1 = box
    pts = cv2.perspectiveTransform(np.float32([[[x0, y0], [x1, y0], [x1, y1], [x0, y1]]]), h)[0]
    return [int(np.floor(pts[:, 0].min())), int(np.floor(pts[:, 1].min())),
            int(np.ceil(pts[:, 0].max())), int(np.ceil(pts[:, 1].max()))]


def move(truth, h):
    for t in truth["texts"]:
        t["box"] = _map_box(h, t["box"])
    truth["regions"] = [[r[0]] + _map_box(h, r[1:]) for r in truth["regions"]]
    for table in truth["tables"]:
        table["box"] = _map_box(h, table["box"])
        for cell in table["cells"]:
            cell["box"] = _map_box(h, cell["box"])
    truth["homography"] = [[float(v) for v in row] for row in h]


def _inside(box, outer, slack=2):
    return box[0] >= outer[0] - slack and box[1] >= outer[1] - slack and box[2] <= outer[2] + slack and \
        box[3] <= outer[3] + slack


def text_blocks(truth):
    """Text regions: the texts outside tables, titles and headers, joined
    when they sit on neighbouring lines of one column or side by side on
    one line (a label and its value). A label printed one character a line
    down a form's box is a block of its own: its characters stack over the
    box's first lines, and joining them would make one block of the whole box
    and of what lies above and below it."""
    taken = [r[1:] for r in truth["regions"] if r[0] in (TABLE, DOC_TITLE, HEADER)]
    kept = [t for t in truth["texts"] if not any(_inside(t["box"], o) for o in taken)]
    boxes = [t["box"] for t in kept]
    alone = ["vertical" in t["kinds"] for t in kept]
    parent = list(range(len(boxes)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for i, a in enumerate(boxes):
        for j in range(i + 1, len(boxes)):
            if alone[i] or alone[j]:
                continue
            b = boxes[j]
            hgt = max(a[3] - a[1], b[3] - b[1])
            vgap = max(a[1], b[1]) - min(a[3], b[3])
            hgap = max(a[0], b[0]) - min(a[2], b[2])
            same_line = vgap < -0.5 * hgt and hgap < 1.5 * hgt
            stacked = vgap < 0.8 * hgt and hgap < 0 and abs(a[0] - b[0]) < 2 * hgt
            if same_line or stacked:
                parent[root(i)] = root(j)
    groups = {}
    for i, b in enumerate(boxes):
        groups.setdefault(root(i), []).append(b)
    return [[TEXT, min(b[0] for b in g), min(b[1] for b in g), max(b[2] for b in g), max(b[3] for b in g)]
            for g in groups.values()]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("split", choices=sorted(SETS))
    p.add_argument("count", type=int)
    p.add_argument("folder")
    p.add_argument("--first", type=int, default=0)
    p.add_argument("--dpi", type=int)
    p.add_argument("--versions", help="draw each document in each of these versions (born, scan, photo)")
    p.add_argument("--kinds", help="only these kinds, comma-separated")
    a = p.parse_args()
    os.makedirs(a.folder, exist_ok=True)
    kinds = a.kinds.split(",") if a.kinds else None
    for i in range(a.first, a.first + a.count):
        for version in (a.versions.split(",") if a.versions else [None]):
            img, truth, name = document(a.split, i, a.dpi, version, kinds)
            cv2.imwrite(os.path.join(a.folder, name + ".png"), cv2.cvtColor(img, cv2.COLOR_RGB2BGR))
            with open(os.path.join(a.folder, name + ".json"), "w") as f:
                json.dump(truth, f, ensure_ascii=False)


if __name__ == "__main__":
    main()
