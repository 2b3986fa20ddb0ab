#!/usr/bin/env python3
"""Blocks parted by a third to a half of a line, as the net sees them:
every pair of text blocks of two or more lines, one right under the other
(sharing half the narrower width, no block between), whose gap is 0.3 to
0.6 of their line height (see pairs). For each pair, measured in the
net's own square (the page squashed to the program's 800 and then to the
net's side, as program_square does): the blank of ink and the line height
in the net's rows, the blank between the lines inside the blocks
(leading), the rows of the break and of the leading that are clear paper
in that square, the type's line height in points, the lower block's
first-line indent and the upper block's last line short of its right edge
(both in line heights). With a checkpoint, whether it finds each block at
IoU 0.5 and whether one found box takes in both (merged), through the
trim: on the held-out manual pages and training pages as training draws
them (100 dpi), and on generated pages as layout_page draws them for
training (at their drawn widths, not spoilt). Prints each set's pairs by
what parts merged pairs from parted ones, the training pairs by how often
training draws their pages, and with --list every held-out pair. With
--texlive, the pairs of every TeX Live package manual page apart: pages
of many manuals, a few each, that training draws seldom, the training
set's nearest stand-in for manuals it never saw.
    /usr/bin/python3 breaks.py [checkpoint] [--train 500] [--generated 300] [--truth 4] [--list] [--texlive]
                               [--json out.json]
"""
import collections
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from detector import program_square  # noqa: E402
from evaluate import ink  # noqa: E402
from export import INPUT, graph, trim_options  # noqa: E402
from layouts import TEXT, TEXT_CLASSES, layout_page  # noqa: E402
from merges import lines  # noqa: E402
from misses import iou_matrix, predict  # noqa: E402

SIDE = 640               # the net's square
BAND = (0.3, 0.6)        # the blank between the truth's boxes in their lines' heights
GENERATED_BAND = (0.3, 1.0)   # the blank of ink in the ink rows' heights (the manual pairs' lie in 0.35 to 0.9)
CLEAR = 40               # a row of the net's square is clear paper when no pixel in the column is this much darker than the paper
A4_INCHES = 8.27         # generated pages' widths are those of A4 scans


def clear_rows(square, paper, top, bottom, left, right):
    """Rows of the net's square from top to bottom (its pixels, floats)
    with no pixel CLEAR darker than the paper between left and right."""
    t, b = int(np.floor(top)), int(np.ceil(bottom))
    l, r = int(np.floor(left)), int(np.ceil(right))
    if b <= t or r <= l:
        return 0
    grey = square[t:b, l:r].min(2)
    return int((grey.min(1) > paper - CLEAR).sum())


def pairs(img, regions, dpi, text_lines=None):
    """The measured pairs of one page: dicts, boxes in the page's pixels.
    With the page's pdftotext lines (a manual page), the pair's blank is
    its blocks' gap over the median height of their lines, as the truth's
    boxes are those lines' boxes; else (generated pages, whose boxes are
    drawn round the ink) the blank of ink over the ink rows' height, in
    the wider GENERATED_BAND, since a line's box stands above and below
    its ink."""
    h, w = img.shape[:2]
    dark = ink(img)
    text = regions[regions[:, 0] == TEXT][:, 1:]
    square, _ = program_square(img, np.zeros((0, 4), np.float32), INPUT, SIDE)
    sy, sx = SIDE / h, SIDE / w
    # Generated pages are drawn on tinted paper too.
    paper = float(np.percentile(square.min(2), 75))
    rows = [lines(dark, b) for b in text]
    out = []
    for i, a in enumerate(text):
        for j, b in enumerate(text):
            ra, rb = rows[i], rows[j]
            if i == j or len(ra) < 2 or len(rb) < 2 or b[1] < a[3] - 2:
                continue
            share = min(a[2], b[2]) - max(a[0], b[0])
            if share < 0.5 * min(a[2] - a[0], b[2] - b[0]):
                continue
            between = [k for k, c in enumerate(text) if k not in (i, j) and c[1] >= a[3] - 2 and c[3] <= b[1] + 2
                       and min(c[2], b[2]) - max(c[0], b[0]) > 0]
            if between:
                continue
            line_h = float(np.median([r[1] - r[0] for r in ra + rb]))
            blank = rb[0][0] - ra[-1][1]
            if text_lines is not None:
                own = np.concatenate([data.inside(text_lines, a), data.inside(text_lines, b)])
                if not len(own):
                    continue
                ratio, band = (b[1] - a[3]) / float(np.median(own[:, 3] - own[:, 1])), BAND
            else:
                ratio, band = blank / line_h, GENERATED_BAND
            if not band[0] <= ratio <= band[1]:
                continue
            leads = [n[0] - p[1] for rr in (ra, rb) for p, n in zip(rr, rr[1:])]
            lead = float(np.median(leads))
            left, right = max(a[0], b[0]) * sx, min(a[2], b[2]) * sx
            inner = [clear_rows(square, paper, p[1] * sy, n[0] * sy, left, right) for rr in (ra, rb) for p, n in zip(rr, rr[1:])]
            lefts_b = [r[2] for r in rb[1:]]
            out.append({
                "upper": [float(v) for v in a], "lower": [float(v) for v in b],
                "ratio": float(ratio), "ink_ratio": blank / line_h, "blank": blank * sy, "line": line_h * sy, "lead": lead * sy,
                "blank_over_lead": blank / max(lead, 0.5), "excess": (blank - lead) * sy,
                "clear": clear_rows(square, paper, ra[-1][1] * sy, rb[0][0] * sy, left, right),
                "clear_lead": float(np.median(inner)),
                "points": line_h * 72.0 / dpi,
                "indent": (rb[0][2] - min(lefts_b)) / line_h,
                "short": (a[2] - ra[-1][3]) / line_h,
                "rows": (len(ra), len(rb)),
            })
    return out


def outcome(model, img, regions, found_pairs):
    """Marks each pair found (both blocks at IoU 0.5) and merged (a found
    text box holding 80 % of each)."""
    if not found_pairs:
        return
    cls, boxes = predict(model, img)
    boxes = boxes[np.isin(cls, TEXT_CLASSES)]
    for p in found_pairs:
        two = np.array([p["upper"], p["lower"]])
        if len(boxes) == 0:
            p["found"], p["merged"] = False, False
            continue
        m, inter, _, area_t = iou_matrix(boxes, two)
        p["found"] = bool((m.max(0) >= 0.5).all())
        p["merged"] = bool(((inter / area_t) >= 0.8).all(1).any())


def manual(split, paths, model, pages=None):
    pages = pages or data.RealPages(split)
    seen, out = {}, []
    for path in paths:
        if path not in seen:
            img = pages.image(path)
            regions = pages.regions(path)
            found = pairs(img, regions, data.RENDERED, data.page_lines(path))
            if model is not None and found:
                outcome(model, img, regions, found)
            chance = pages.chance[pages.files.index(path)] if pages.chance is not None else 0.0
            for p in found:
                p["page"] = os.path.basename(path)[:-5]
                p["chance"] = float(chance)
            seen[path] = found
        out.extend(seen[path])
    return out


def generated(count, model, seed=4747):
    out = []
    for k in range(count):
        rng = np.random.default_rng(seed + k)
        width = np.exp(rng.uniform(np.log(620), np.log(2500)))
        img, regions = layout_page(rng, width, close_set=data.CLOSE_SET, tight_tables=data.TIGHT_TABLES,
                                   signatures=data.SIGNATURES, tight_signatures=data.TIGHT_SIGNATURES)
        regions = np.asarray(regions, np.float32)
        found = pairs(img, regions, img.shape[1] / A4_INCHES)
        if model is not None:
            outcome(model, img, regions, found)
        for p in found:
            p["page"] = f"generated-{k:03d}"
            out.append(p)
    return out


def spread(values):
    v = np.asarray(values, np.float64)
    return f"{np.median(v):5.2f} ({np.percentile(v, 25):.2f} to {np.percentile(v, 75):.2f})" if len(v) else "    -"


MEASURES = (("blank of ink, line heights", "ink_ratio"), ("blank, net rows", "blank"), ("clear rows of it", "clear"), ("line height, net rows", "line"),
            ("leading, net rows", "lead"), ("clear rows of the leading", "clear_lead"),
            ("blank / leading", "blank_over_lead"), ("blank less leading, net rows", "excess"), ("line height, points", "points"),
            ("lower's first-line indent, lines", "indent"), ("upper's last line short by, lines", "short"))


def plain(p):
    """Nothing but the blank parts the pair: no first-line indent, the upper block's last line full."""
    return p["indent"] < 0.5 and p["short"] < 2


def show(title, ps):
    print(f"\n{title}: {len(ps)} pairs on {len({p['page'] for p in ps})} pages")
    groups = [("all", ps)]
    if ps and "merged" in ps[0]:
        merged = [p for p in ps if p["merged"]]
        print(f"  both found {sum(p['found'] for p in ps)}, merged {len(merged)} ({100 * len(merged) / max(len(ps), 1):.0f} %)")
        groups = [("merged", merged), ("not merged", [p for p in ps if not p["merged"]])]
    print("  " + " " * 36 + "".join(f"{name:>26s}" for name, _ in groups))
    for label, key in MEASURES:
        print(f"  {label:36s}" + "".join(f"{spread([p[key] for p in g]):>26s}" for _, g in groups))
    # The cues one at a time: how many pairs, and how many of them merged.
    cues = (("blank under 3 net rows", lambda p: p["blank"] < 3), ("blank 3 to 4", lambda p: 3 <= p["blank"] < 4),
            ("blank 4 or more", lambda p: p["blank"] >= 4),
            ("no clear row in the break", lambda p: p["clear"] == 0), ("1 clear row", lambda p: p["clear"] == 1),
            ("2 or more clear rows", lambda p: p["clear"] >= 2),
            ("break clear rows over the leading's by 1 or less", lambda p: p["clear"] - p["clear_lead"] <= 1),
            ("blank under a net row more than the leading", lambda p: p["excess"] < 1),
            ("lower indented (0.5 line or more)", lambda p: p["indent"] >= 0.5),
            ("upper's last line full (short by under 2 lines)", lambda p: p["short"] < 2),
            ("plain: neither indented nor short", plain),
            ("plain and under a net row more than the leading", lambda p: plain(p) and p["excess"] < 1),
            ("plain and blank under 3 net rows", lambda p: plain(p) and p["blank"] < 3))
    for label, test in cues:
        sel = [p for p in ps if test(p)]
        tail = ""
        if ps and "merged" in ps[0]:
            tail = f", merged {sum(p['merged'] for p in sel)}"
        print(f"    {label:52s} {len(sel):4d}{tail}")
    by_manual = collections.Counter(p["page"].rsplit("-", 1)[0] for p in ps)
    print("  most: " + ", ".join(f"{m} {n}" + (f" ({sum(p['merged'] for p in ps if p['page'].rsplit('-', 1)[0] == m)} merged)"
                                              if ps and "merged" in ps[0] else "") for m, n in by_manual.most_common(8)))


def by_draws(ps):
    """Training pairs merged by how often training draws their page: the
    TeX Live package manuals (a tenth of the draws over many manuals) and
    the others by thirds of their pages' chance."""
    print("  by how often training draws the page (pairs, merged; under a net row more than the leading: pairs, merged)")
    texlive = [p for p in ps if p["page"].startswith(data.TEXLIVE)]
    rest = sorted((p for p in ps if not p["page"].startswith(data.TEXLIVE)), key=lambda p: p["chance"])
    groups = [("TeX Live package manuals", texlive)]
    for k, name in enumerate(("other manuals, least drawn third", "middle third", "most drawn third")):
        groups.append((name, rest[k * len(rest) // 3:(k + 1) * len(rest) // 3]))
    for name, g in groups:
        low = [p for p in g if p["excess"] < 1]
        chance = np.median([p["chance"] for p in g]) if g else 0.0
        print(f"    {name:34s} {len(g):4d}, {sum(p['merged'] for p in g):3d}; {len(low):4d}, {sum(p['merged'] for p in low):3d}"
              f"   (a page's chance {1e4 * chance:.1f} in 10 000)")


def main():
    args = sys.argv[1:]

    def option(name, default):
        nonlocal args
        if name not in args:
            return default
        k = args.index(name)
        value = args[k + 1]
        args = args[:k] + args[k + 2:]
        return value
    train = int(option("--train", 500))
    count = int(option("--generated", 300))
    out = option("--json", "")
    listed = "--list" in args
    texlive = "--texlive" in args
    args = [a for a in args if a not in ("--list", "--texlive")]
    data.TRUTH = int(option("--truth", 4))
    model = graph(args[0], trim=trim_options("--trim")) if args else None
    torch.set_num_threads(int(os.environ.get("OMP_NUM_THREADS", "2")))
    result = {}
    held = data.RealPages("heldout")
    result["heldout"] = manual("heldout", held.files, model)
    show("held-out manual pages (100 dpi)", result["heldout"])
    if listed:
        for p in result["heldout"]:
            print(f"    {p['page']:24s} y {p['upper'][3]:5.0f}  gap {p['ratio']:.2f}  blank {p['blank']:.1f} ({p['clear']} clear)  line {p['line']:.1f}"
                  f"  lead {p['lead']:.1f} ({p['clear_lead']:.0f} clear)  {p['points']:.1f} pt  indent {p['indent']:.1f}"
                  f"  short {p['short']:.1f}  {'merged' if p.get('merged') else 'found' if p.get('found') else ''}")
    if texlive:
        pages = data.RealPages("train/texlive")
        paths = pages.spread()
        result["texlive"] = manual("train", paths, model, pages)
        show(f"TeX Live package manual pages (all {len(paths)}, 100 dpi)", result["texlive"])
    if train:
        pages = data.RealPages("train")
        paths = [pages.pick(np.random.default_rng(3 + k)) for k in range(train)]
        result["train"] = manual("train", paths, model, pages)
        show(f"training manual pages ({train} as drawn, 100 dpi)", result["train"])
        if model is not None:
            by_draws(result["train"])
    if count:
        result["generated"] = generated(count, model)
        show(f"generated pages ({count} as drawn)", result["generated"])
    if out:
        with open(out, "w") as f:
            json.dump(result, f)


if __name__ == "__main__":
    main()
