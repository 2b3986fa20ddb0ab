#!/usr/bin/env python3
"""What the held-out manual blocks a checkpoint merges with a neighbour are
made of (truth 2, 100 dpi): for each block misses.py calls merged, the
found box that swallows it and the nearest other true block inside that
box, and what on the page parts the two: a wider gap than the lines' own
pitch, a change of line height, a heading's label, a left edge that moves
or an upper block ending in a short line. A pair with none of these is
one a reader would not part either, so there the truth is the limit; a
pair with a clear gap is one the net joins where a reader splits. The cues
are a first sort to look at, not a verdict: a last line without descenders
reads as another type size, a key list's rows cut anywhere as a gap.
With a folder, draws each pair (the 300 dpi render, upper block green,
lower red, found box blue) into contact sheets per cause for looking at.
    /usr/bin/python3 merges.py [checkpoint] [folder for drawings] [first pair drawn of each cause, 0]
"""
import collections
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import FINER, ONE_LINE, RENDERED, RealPages  # noqa: E402
from evaluate import ink  # noqa: E402
from export import graph  # noqa: E402
from layouts import TEXT_CLASSES  # noqa: E402
from misses import iou_matrix, kinds, predict  # noqa: E402

GAP = 1.25       # pitch across the pair over the lines' own pitch: a visible gap from here
WIDE_GAP = 1.6   # a blank line or more
HEIGHT = 0.15    # line heights differing by more: another type
SHORT = 0.25     # an upper block's last line this much shorter than the block: a paragraph's end


def lines(dark, box):
    """[(top, bottom, left, right)] of the rows of ink inside box (pixels)."""
    x1, y1, x2, y2 = [int(round(v)) for v in box]
    part = dark[max(0, y1):max(0, y2), max(0, x1):max(0, x2)]
    if part.size == 0:
        return []
    rows = part.sum(1) > 0
    out, start = [], None
    for y, r in enumerate(list(rows) + [False]):
        if r and start is None:
            start = y
        elif not r and start is not None:
            cols = np.where(part[start:y].any(0))[0]
            # Specks a row or two high are rules or dots, not lines of text.
            if y - start >= 3:
                out.append((y1 + start, y1 + y, x1 + cols[0], x1 + cols[-1]))
            start = None
    return out


def pitch(ls):
    tops = [a[0] for a in ls]
    return float(np.median(np.diff(tops))) if len(tops) >= 2 else None


def cause(upper, lower, lu, ll, label_u, label_l):
    """The first of the things a reader parts two stacked blocks by that the pair shows."""
    if not lu or not ll:
        return "no ink found"
    heights = [b - t for t, b, _, _ in lu + ll]
    own = [p for p in (pitch(lu), pitch(ll)) if p]
    inside = np.median(own) if own else 1.2 * np.median(heights)
    across = (ll[0][0] - lu[-1][0]) / inside
    if across >= WIDE_GAP:
        return "a blank line or more between"
    if label_u != label_l:
        return "a heading or other label over text"
    hu, hl = np.median([b - t for t, b, _, _ in lu]), np.median([b - t for t, b, _, _ in ll])
    if abs(hu - hl) > HEIGHT * max(hu, hl) and min(len(lu), len(ll)) >= 1:
        return "another type size"
    if across >= GAP:
        return "a gap of 1.25 to 1.6 lines"
    h = np.median(heights)
    if abs(ll[0][2] - lu[0][2]) > 0.8 * h or (len(ll) > 1 and abs(ll[0][2] - ll[1][2]) > 0.8 * h):
        return "a left edge that moves, no gap"
    right = max(r for _, _, _, r in lu + ll)
    if right - lu[-1][3] > SHORT * (right - min(l for _, _, l, _ in lu + ll)):
        return "a short last line, no gap"
    return "nothing a reader parts them by"


def pairs(model):
    real = RealPages("heldout")
    for path in real.spread():
        name = os.path.basename(path)[:-5]
        img, regions = real.load(path)
        cls, boxes = predict(model, img)
        pred = boxes[np.isin(cls, TEXT_CLASSES)]
        keep = np.isin(regions[:, 0], TEXT_CLASSES)
        truth, labels = regions[keep][:, 1:], regions[keep][:, 0]
        kind = kinds(pred, truth)
        if "merged" not in kind:
            continue
        dark = ink(img)
        _, inter, area_p, area_t = iou_matrix(pred, truth)
        inside = inter / np.maximum(area_t, 1e-9)   # share of each truth inside each found box
        for j in np.where(np.array(kind) == "merged")[0]:
            big = (inside[:, j] >= 0.8) & (area_p[:, 0] >= 1.5 * area_t[0, j])
            f = int(np.where(big, area_p[:, 0], -1).argmax())
            # A neighbour a fifth inside the box counts: a box taking in the
            # first lines of the block under it merges as much as a whole one.
            others = [k for k in range(len(truth)) if k != j and inside[f, k] >= 0.2]
            b = truth[j]
            if not others:
                # A page number or a one-line header: a box a few pixels
                # larger all round is 1.5 times the block's area.
                small = b[3] - b[1] <= ONE_LINE
                yield (name, "a loose box round a one-line block" if small else "a box over blank or unlabelled ink",
                       b, None, pred[f])
                continue

            def distance(k):
                o = truth[k]
                dx = max(0.0, max(o[0], b[0]) - min(o[2], b[2]))
                dy = max(0.0, max(o[1], b[1]) - min(o[3], b[3]))
                return np.hypot(dx, dy)

            k = min(others, key=distance)
            o = truth[k]
            across = min(o[2], b[2]) - max(o[0], b[0])
            if across < 0.5 * min(o[2] - o[0], b[2] - b[0]):
                yield name, "side by side (columns, keys and their text)", b, o, pred[f]
                continue
            (u, lu_), (w, lw) = sorted([(j, b), (k, o)], key=lambda t: t[1][1])
            yield (name, cause(lu_, lw, lines(dark, lu_), lines(dark, lw), labels[u], labels[w]),
                   lu_, lw, pred[f])


def sheet(items, real, path, scale=FINER[-1] / RENDERED, per=8):
    """Crops of the 300 dpi render, one under another."""
    crops = []
    for name, a, b, f in items[:per]:
        img = cv2.cvtColor(real.image(os.path.join(real.files[0].rsplit("/", 1)[0], name + ".json"), FINER[-1]),
                           cv2.COLOR_RGB2BGR)
        x1, y1, x2, y2 = (np.array(f) * scale).astype(int)
        pad = 20
        x1, y1 = max(0, x1 - pad), max(0, y1 - pad)
        crop = img[y1:y2 + pad, x1:x2 + pad].copy()
        for box, colour in ((a, (0, 160, 0)), (b, (0, 0, 230))):
            if box is not None:
                bx = (np.array(box) * scale).astype(int) - [x1, y1, x1, y1]
                cv2.rectangle(crop, tuple(bx[:2] - 3), tuple(bx[2:] + 3), colour, 2)
        fx = (np.array(f) * scale).astype(int) - [x1, y1, x1, y1]
        cv2.rectangle(crop, tuple(fx[:2]), tuple(fx[2:]), (255, 80, 0), 2)
        # The pair's meeting, not the whole box: from the upper block's last lines.
        if b is not None:
            meet = int(min(a[3], b[3]) * scale) - y1
            crop = crop[max(0, meet - 150):meet + 250]
        else:
            crop = crop[:400]
        if crop.shape[1] > 1400:
            crop = cv2.resize(crop, None, fx=1400 / crop.shape[1], fy=1400 / crop.shape[1])
        cv2.putText(crop, name, (5, 25), cv2.FONT_HERSHEY_SIMPLEX, 0.8, (200, 0, 200), 2)
        crops.append(cv2.copyMakeBorder(crop, 0, 8, 0, 1400 - crop.shape[1], cv2.BORDER_CONSTANT,
                                        value=(128, 128, 128)))
    if crops:
        cv2.imwrite(path, np.vstack(crops))


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "step41100.pt")
    folder = sys.argv[2] if len(sys.argv) > 2 else ""
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    found = list(pairs(graph(checkpoint)))
    by_cause = collections.Counter(c for _, c, *_ in found)
    by_manual = collections.defaultdict(collections.Counter)
    for name, c, *_ in found:
        by_manual[name.rsplit("-", 1)[0]][c] += 1
    print(f"{checkpoint}: {len(found)} merged held-out blocks (100 dpi, truth 2)")
    for c, n in by_cause.most_common():
        print(f"  {n:4d} ({100 * n / len(found):4.1f} %)  {c}")
    for manual, c in sorted(by_manual.items()):
        print(f"  {manual:24s} " + "  ".join(f"{k}: {v}" for k, v in c.most_common()))
    if folder:
        os.makedirs(folder, exist_ok=True)
        real = RealPages("heldout")
        rng = np.random.default_rng(47)
        for c in by_cause:
            items = [(name, a, b, f) for name, cc, a, b, f in found if cc == c]
            order = rng.permutation(len(items))
            sheet([items[i] for i in order[first:]], real,
                  os.path.join(folder, c.replace(" ", "_").replace(",", "") + ".png"))
            with open(os.path.join(folder, "pairs.txt"), "a") as out:
                for i in order:
                    name, a, b, f = items[i]
                    out.write(f"{c}\t{name}\t{np.round(a).tolist()}\t{None if b is None else np.round(b).tolist()}\n")


if __name__ == "__main__":
    main()
