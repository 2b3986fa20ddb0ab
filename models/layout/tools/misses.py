#!/usr/bin/env python3
"""Where the text blocks a checkpoint misses at IoU 0.5 go, by kind:
merged (inside a found box over 1.5 times its size), split (two or more
found boxes lying mostly inside it cover half of it), edge (best IoU 0.3 to
0.5: a side short or long), not found (nothing over IoU 0.3 and under a
quarter of it covered) and other; per manual too; and the share of the
text's ink that two found regions hold at once (read twice). With a folder, draws each
page with truth (green, missed red) and found boxes (blue) for looking at.
    /usr/bin/python3 misses.py [runs/step41100.pt] [generated pages, 0: none] [folder for drawings] [--manuals train:100] [--truth 1]
        [--trim[=steps]]        (text regions trimmed as export.py --trim does)
        [--lost other.pt]       (instead: the one-line blocks of the manual pages that one
                                 checkpoint finds at IoU 0.5 and the other misses, each way,
                                 with how it is missed, its lines and its text from the PDF)
        [--taller]              (with --lost: the blocks over one line instead)
                                (with --lost and a folder: each such block drawn with both
                                 checkpoints' text regions and scores, first blue, second red)
"""
import collections
import os
import sys
import tempfile

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from data import RENDERED, RealPages, generated_heldout, manuals_option  # noqa: E402
from detector import matched, program_input  # noqa: E402
from evaluate import MIN_SCORE, ink  # noqa: E402
from export import INPUT, graph, trim_options  # noqa: E402
from layouts import TABLE, TEXT_CLASSES  # noqa: E402
from pdf_blocks import NS, text_layer  # noqa: E402


def iou_matrix(a, b):
    a = np.asarray(a, np.float64).reshape(-1, 4)[:, None, :]
    b = np.asarray(b, np.float64).reshape(-1, 4)[None, :, :]
    iw = np.clip(np.minimum(a[..., 2], b[..., 2]) - np.maximum(a[..., 0], b[..., 0]), 0, None)
    ih = np.clip(np.minimum(a[..., 3], b[..., 3]) - np.maximum(a[..., 1], b[..., 1]), 0, None)
    inter = iw * ih
    area_a = (a[..., 2] - a[..., 0]) * (a[..., 3] - a[..., 1])
    area_b = (b[..., 2] - b[..., 0]) * (b[..., 3] - b[..., 1])
    return inter / np.maximum(area_a + area_b - inter, 1e-9), inter, area_a, area_b


def kinds(pred, truth):
    """Per truth box: "hit" or the kind of miss, matched as detector.match does."""
    if len(truth) == 0:
        return []
    if len(pred) == 0:
        return ["not found"] * len(truth)
    m, inter, area_p, area_t = iou_matrix(pred, truth)
    used = np.zeros(len(truth), bool)
    for i in range(len(pred)):
        row = np.where(used, -1, m[i])
        j = int(row.argmax())
        if row[j] >= 0.5:
            used[j] = True
    out = []
    for j in range(len(truth)):
        if used[j]:
            out.append("hit")
            continue
        inside_t = inter[:, j] / np.maximum(area_t[0, j], 1e-9)   # share of the truth inside each found box
        inside_p = inter[:, j] / np.maximum(area_p[:, 0], 1e-9)   # share of each found box inside the truth
        best = m[:, j].max()
        if ((inside_t >= 0.8) & (area_p[:, 0] >= 1.5 * area_t[0, j])).any():
            out.append("merged")
        elif (inside_p >= 0.7).sum() >= 2 and inside_t[inside_p >= 0.7].sum() >= 0.5:
            out.append("split")
        elif best >= 0.3:
            out.append("edge")
        elif inside_t.sum() < 0.25:
            out.append("not found")
        else:
            out.append("other")
    return out


def predict(model, img, with_scores=False, floor=MIN_SCORE):
    """(classes, boxes in the page's pixels[, scores]) of the rows from `floor`, best first."""
    h, w = img.shape[:2]
    with torch.no_grad():
        rows = model(program_input(img, INPUT), torch.tensor([[h * 1.0, w * 1.0]]), torch.ones(1, 2)).numpy()
    rows = rows[rows[:, 1] >= floor]
    rows = rows[np.argsort(-rows[:, 1])]
    found = rows[:, 0], rows[:, 2:6] * [w / INPUT, h / INPUT, w / INPUT, h / INPUT]
    return (*found, rows[:, 1]) if with_scores else found


def twice(img, truth, found):
    """(dark pixels of the truth blocks inside two or more found boxes, dark pixels of the truth blocks)."""
    h, w = img.shape[:2]
    text = np.zeros((h, w), bool)
    for x1, y1, x2, y2 in truth.astype(int):
        text[max(0, y1):max(0, y2), max(0, x1):max(0, x2)] = True
    text &= ink(img)
    count = np.zeros((h, w), np.int16)
    for x1, y1, x2, y2 in found.astype(int):
        count[max(0, y1):max(0, y2), max(0, x1):max(0, x2)] += 1
    return float((text & (count >= 2)).sum()), float(text.sum())


def draw(img, truth, kind, pred, path):
    out = cv2.cvtColor(img, cv2.COLOR_RGB2BGR).copy()
    for b in pred.astype(int):
        cv2.rectangle(out, tuple(b[:2]), tuple(b[2:]), (255, 80, 0), 1)
    for b, k in zip(truth.astype(int), kind):
        colour = (0, 160, 0) if k == "hit" else (0, 0, 230)
        cv2.rectangle(out, tuple(b[:2] - 2), tuple(b[2:] + 2), colour, 1)
        if k != "hit":
            cv2.putText(out, k, (int(b[0]), int(b[1]) - 3), cv2.FONT_HERSHEY_PLAIN, 0.8, colour, 1)
    cv2.imwrite(path, out)


def tally(model, pages, folder):
    by_kind = collections.Counter()
    by_source = collections.defaultdict(collections.Counter)
    doubled = np.zeros(2)
    for name, img, regions in pages:
        cls, boxes = predict(model, img)
        pred = boxes[np.isin(cls, TEXT_CLASSES)]
        truth = regions[np.isin(regions[:, 0], TEXT_CLASSES)][:, 1:]
        kind = kinds(pred, truth)
        doubled += twice(img, truth, boxes[np.isin(cls, TEXT_CLASSES + (TABLE,))])
        by_kind.update(kind)
        by_source[name.rsplit("-", 1)[0]].update(kind)
        if folder:
            draw(img, truth, kind, pred, os.path.join(folder, name + ".png"))
    by_kind["ink read twice, per mille"] = int(1000 * doubled[0] / max(doubled[1], 1.0))
    return by_kind, by_source


def show(title, by_kind, by_source):
    twice_share = by_kind.pop("ink read twice, per mille")
    total = sum(by_kind.values())
    print(f"{title}: {total} blocks, " + ", ".join(f"{k} {v} ({100 * v / max(total, 1):.1f} %)"
                                                  for k, v in by_kind.most_common())
          + f"; text ink inside two found regions {twice_share / 10:.1f} %")
    for source, c in sorted(by_source.items()):
        n = sum(c.values())
        print(f"  {source:24s} {n:4d}  " + "  ".join(f"{k} {v}" for k, v in c.most_common()))


def pdf_words(pdf, page, dpi):
    """[(x1, y1, x2, y2, word)] of a PDF page in the pixels of its render at dpi."""
    return [(*(float(w.get(k)) * dpi / 72 for k in ("xMin", "yMin", "xMax", "yMax")), w.text or "")
            for layer in text_layer(pdf, page, page) for w in layer.iter(f"{NS}word")]


def words_inside(words, box):
    x1, y1, x2, y2 = box
    return [w for w in words if x1 - 1 <= (w[0] + w[2]) / 2 <= x2 + 1 and y1 - 1 <= (w[1] + w[3]) / 2 <= y2 + 1]


def text_inside(words, box):
    return " ".join(w[4] for w in words_inside(words, box))


def lines_of(words):
    """How many lines the words are set in: rows of word centres more than half
    a word's height apart (the PDF's own lines split a row at a wide blank)."""
    if not words:
        return 0
    centres = sorted((w[1] + w[3]) / 2 for w in words)
    half = 0.5 * float(np.median([w[3] - w[1] for w in words]))
    return 1 + sum(b - a > half for a, b in zip(centres, centres[1:]))


def draw_lost(img, box, first, second, path, margin=40, zoom=2):
    """The page round one block: the truth (green), the first checkpoint's
    text regions (blue, score at the top left) and the second's (red, score
    at the bottom right), twice the size, widened to take in the regions
    over a third of the block (a merge's whole box), so that why one
    checkpoint finds it and the other not can be seen."""
    h, w = img.shape[:2]
    area = max(1.0, (box[2] - box[0]) * (box[3] - box[1]))
    reach = [box]
    for boxes, _ in (first, second):
        for b in boxes:
            iw = min(b[2], box[2]) - max(b[0], box[0])
            ih = min(b[3], box[3]) - max(b[1], box[1])
            if iw > 0 and ih > 0 and iw * ih >= area / 3:
                reach.append(b)
    reach = np.asarray(reach)
    x1 = max(0, int(reach[:, 0].min()) - margin, int(box[0]) - 300)
    y1 = max(0, int(reach[:, 1].min()) - margin, int(box[1]) - 300)
    x2 = min(w, int(reach[:, 2].max()) + margin, int(box[2]) + 300)
    y2 = min(h, int(reach[:, 3].max()) + margin, int(box[3]) + 300)
    out = cv2.resize(cv2.cvtColor(img[y1:y2, x1:x2], cv2.COLOR_RGB2BGR), None, fx=zoom, fy=zoom,
                     interpolation=cv2.INTER_CUBIC)

    def corners(b, grow=0):
        return ((int((b[0] - x1) * zoom) - grow, int((b[1] - y1) * zoom) - grow),
                (int((b[2] - x1) * zoom) + grow, int((b[3] - y1) * zoom) + grow))

    p, q = corners(box, 3)
    cv2.rectangle(out, p, q, (0, 160, 0), 2)
    for (boxes, scores), colour, first_one in ((first, (230, 60, 0), True), (second, (0, 0, 220), False)):
        for b, s in zip(boxes, scores):
            if b[2] < x1 or b[0] > x2 or b[3] < y1 or b[1] > y2:
                continue
            p, q = corners(b)
            cv2.rectangle(out, p, q, colour, 1)
            at = (max(0, p[0]) + 2, max(12, p[1] + 12)) if first_one else \
                (min(out.shape[1], q[0]) - 34, min(out.shape[0], q[1]) - 3)
            cv2.putText(out, f"{s:.2f}", at, cv2.FONT_HERSHEY_PLAIN, 0.9, colour, 1)
    cv2.imwrite(path, out)


def lost(model, other, real, paths, taller=False, folder=""):
    """Prints the one-line text blocks (at 100 dpi; with `taller` the blocks
    over one line) `model` finds and `other` misses and the other way round,
    with the kind of miss, the block's lines and its text, and how many each
    way per manual: which blocks a later snapshot stops finding, and why.
    With a folder, draws each such block with both checkpoints' regions
    (draw_lost), named by its way (lost_ or gained_), page and top."""
    from end_to_end import held_out_pdfs, pdf_of
    pdfs = held_out_pdfs(tempfile.mkdtemp()) if real.split == "heldout" else {}
    ways = {"found by the first, missed by the second": [], "missed by the first, found by the second": []}
    counts = collections.Counter()
    for path in paths:
        img, regions = real.load(path)
        truth = regions[np.isin(regions[:, 0], TEXT_CLASSES)][:, 1:]
        one = truth[:, 3] - truth[:, 1] <= data.ONE_LINE
        chosen = ~one if taller else one
        (ca, ba, sa), (cb, bb, sb) = predict(model, img, True), predict(other, img, True)
        pa, pb = ba[np.isin(ca, TEXT_CLASSES)], bb[np.isin(cb, TEXT_CLASSES)]
        ha, hb = matched(pa, truth), matched(pb, truth)
        ka, kb = kinds(pa, truth), kinds(pb, truth)
        counts.update(blocks=int(chosen.sum()), first=int((ha & chosen).sum()), second=int((hb & chosen).sum()))
        name = os.path.basename(path)[:-5]
        stem, page = name.rsplit("-", 1)
        words = pdf_words(pdf_of(pdfs, stem)[1], int(page), RENDERED) if pdfs else []
        for j in np.where(chosen & (ha != hb))[0]:
            way = list(ways)[0 if ha[j] else 1]
            inside = words_inside(words, truth[j])
            ways[way].append((name, (kb if ha[j] else ka)[j], truth[j], lines_of(inside), " ".join(w[4] for w in inside)))
            if folder:
                text_a, text_b = np.isin(ca, TEXT_CLASSES), np.isin(cb, TEXT_CLASSES)
                draw_lost(img, truth[j], (pa, sa[text_a]), (pb, sb[text_b]),
                          os.path.join(folder, f"{'lost' if ha[j] else 'gained'}_{name}_{int(truth[j][1]):04d}.png"))
    kind = "blocks over one line" if taller else "one-line blocks"
    print(f"{kind}: {counts['blocks']}, found by the first {counts['first']}, by the second {counts['second']}")
    for way, rows in ways.items():
        print(f"{way}: {len(rows)} (" + ", ".join(f"{k} {v}" for k, v in
                                               collections.Counter(r[1] for r in rows).most_common()) + "; "
              + ", ".join(f"{k} {v}" for k, v in
                          sorted(collections.Counter(r[0].rsplit("-", 1)[0] for r in rows).items())) + ")")
        for name, how, box, lines, text in rows:
            print(f"  {name:28s} {how:10s} y {int(box[1]):5d} {lines:2d} lines  {text[:90]!r}")


def main():
    trims = [a for a in sys.argv if a.startswith("--trim")]
    trim = trim_options(trims[0]) if trims else None
    args = [a for a in sys.argv if not a.startswith("--trim")]
    other = None
    taller = "--taller" in args
    args = [a for a in args if a != "--taller"]
    if "--lost" in args:
        k = args.index("--lost")
        other = args[k + 1]
        args = args[:k] + args[k + 2:]
    split, pages, argv = manuals_option(args)
    checkpoint = argv[1] if len(argv) > 1 else os.path.join(HERE, "runs", "step41100.pt")
    count = int(argv[2]) if len(argv) > 2 else 100
    folder = argv[3] if len(argv) > 3 else ""
    if folder:
        os.makedirs(folder, exist_ok=True)
    model = graph(checkpoint, trim=trim)
    if other:
        real = RealPages(split)
        lost(model, graph(other, trim=trim), real, real.spread(pages), taller, folder)
        return
    real = RealPages(split)
    show("manual pages", *tally(model, ((os.path.basename(p)[:-5], *real.load(p)) for p in real.spread(pages)),
                                folder))
    if count:
        show("generated pages", *tally(model, ((f"generated-{k:03d}", img, r) for k, (img, r)
                                               in enumerate(generated_heldout(count))), folder))


if __name__ == "__main__":
    main()
