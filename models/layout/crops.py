#!/usr/bin/env python3
"""Where two layout graphs' exports read a page differently, region by region:
from two `end_to_end.py --keep` folders (each page's evidence: the regions the
program read and the OCR's candidates in page pixels), each region of the first
graph is paired with the second graph's region that lies most inside it, and
the letters and digits read inside each (candidates whose centre lies in the
region's crop) compared. Prints the regions that differ most with how their
sides moved (pixels of the page and line heights) and draws them, the first
graph's region and lines above, the second's below.
    /usr/bin/python3 crops.py <keep folder A> <keep folder B> [out folder] [--pages p1,p2] [--top N] [--gains]
"""
import argparse
import collections
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from end_to_end import PAGES_DIR, essentials  # noqa: E402

# The labels the program reads text in (its isTextLabel).
TEXT = {"abstract", "algorithm", "aside_text", "content", "doc_title", "figure_title", "footer", "footnote",
        "formula_number", "header", "number", "paragraph_title", "reference", "reference_content", "text",
        "vertical_text", "vision_footnote"}


def evidence(folder, page):
    with open(os.path.join(folder, "evidence", page, "analysis_page_1.evidence.json")) as f:
        return json.load(f)


def box(b):
    return b["x"], b["y"], b["x"] + b["width"], b["y"] + b["height"]


def crop_of(r):
    """The crop the program reads a region through (ocr_stage.cpp)."""
    x1, y1, x2, y2 = r
    m = max(2.0, 0.01 * min(x2 - x1, y2 - y1))
    return x1 - m, y1 - m, x2 + m, y2 + m


def inside(c, r):
    x, y = (c[0] + c[2]) / 2, (c[1] + c[3]) / 2
    return r[0] <= x < r[2] and r[1] <= y < r[3]


def overlap(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    return max(w, 0) * max(h, 0)


def regions(ev):
    return [box(r["bbox"]) for r in ev["layoutRegions"] if r["type"] in TEXT]


def candidates(ev):
    return [(box(c["bbox"]), c["quad"], c["text"]) for c in ev["ocrCandidates"] if c["recognized"]]


def read_in(region, cands):
    crop = crop_of(region)
    return [c for c in cands if inside(c[0], crop)]


def pairs(ea, eb):
    """(region of A, region of B with the highest IoU that lies mostly inside it, or None)."""
    ra, rb = regions(ea), regions(eb)
    out = []
    for a in ra:
        best, share = None, 0.0
        for b in rb:
            o = overlap(a, b)
            area_a, area_b = (a[2] - a[0]) * (a[3] - a[1]), max((b[2] - b[0]) * (b[3] - b[1]), 1.0)
            iou = o / max(area_a + area_b - o, 1.0)
            if o / area_b > 0.6 and iou > share:
                best, share = b, iou
        out.append((a, best))
    return out


def compare(folder_a, folder_b, page):
    ea, eb = evidence(folder_a, page), evidence(folder_b, page)
    ca, cb = candidates(ea), candidates(eb)
    rows = []
    for a, b in pairs(ea, eb):
        read_a = read_in(a, ca)
        read_b = read_in(b, cb) if b else []
        ka = essentials(" ".join(t for _, _, t in read_a))
        kb = essentials(" ".join(t for _, _, t in read_b))
        heights = sorted(c[3] - c[1] for c, _, _ in read_a) or [a[3] - a[1]]
        line = heights[len(heights) // 2]
        moved = [b[0] - a[0], b[1] - a[1], a[2] - b[2], a[3] - b[3]] if b else None
        rows.append({"page": page, "a": a, "b": b, "lost": sum((ka - kb).values()), "gained": sum((kb - ka).values()),
                     "line": line, "moved": moved, "read_a": read_a, "read_b": read_b})
    return rows


def draw(row, path):
    png = os.path.join(PAGES_DIR, row["page"] + ".png")
    page = cv2.imread(png)
    a = row["a"]
    x1, y1 = int(max(a[0] - 60, 0)), int(max(a[1] - 40, 0))
    x2, y2 = int(min(a[2] + 60, page.shape[1])), int(min(a[3] + 40, page.shape[0]))
    panels = []
    for region, read, colour in ((a, row["read_a"], (0, 160, 0)), (row["b"], row["read_b"], (0, 0, 220))):
        img = page[y1:y2, x1:x2].copy()
        if region:
            c = crop_of(region)
            cv2.rectangle(img, (int(c[0] - x1), int(c[1] - y1)), (int(c[2] - x1), int(c[3] - y1)), colour, 1)
            for _, quad, text in read:
                pts = np.array([[p["x"] - x1, p["y"] - y1] for p in quad], np.int32)
                cv2.polylines(img, [pts], True, (200, 0, 200), 1)
        panels.append(img)
    out = np.vstack([panels[0], np.full((6, x2 - x1, 3), 128, np.uint8), panels[1]])
    scale = min(1.0, 1600 / out.shape[1])
    cv2.imwrite(path, cv2.resize(out, None, fx=scale, fy=scale, interpolation=cv2.INTER_AREA))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("out", nargs="?", default="")
    ap.add_argument("--pages", default="")
    ap.add_argument("--top", type=int, default=20)
    ap.add_argument("--gains", action="store_true", help="the regions B reads more of first")
    args = ap.parse_args()
    pages = sorted(os.listdir(os.path.join(args.a, "evidence")))
    if args.pages:
        pages = [p for p in pages if any(p.startswith(q) for q in args.pages.split(","))]
    rows = [r for p in pages for r in compare(args.a, args.b, p)]
    rows.sort(key=lambda r: (r["lost"] - r["gained"]) if args.gains else (r["gained"] - r["lost"]))
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    for i, r in enumerate(rows[:args.top]):
        if r["lost"] == r["gained"] == 0:
            break
        moved = "gone" if r["moved"] is None else " ".join(f"{m:+.0f}" for m in r["moved"])
        lines = "" if r["moved"] is None else " ".join(f"{m / r['line']:+.2f}" for m in r["moved"])
        print(f"{i:2d} {r['page']:26s} lost {r['lost']:3d} gained {r['gained']:3d}  region "
              f"{r['a'][2] - r['a'][0]:.0f}x{r['a'][3] - r['a'][1]:.0f} line {r['line']:.0f}  "
              f"sides in (l t r b) {moved}  in lines {lines}")
        for tag, read in (("A", r["read_a"]), ("B", r["read_b"])):
            print(f"     {tag}: " + " | ".join(t for _, _, t in sorted(read, key=lambda c: (c[0][1] // 20, c[0][0]))))
        if args.out:
            draw(r, os.path.join(args.out, f"{i:02d}-{r['page']}.png"))
    total = collections.Counter()
    for r in rows:
        total.update(lost=r["lost"], gained=r["gained"])
    print(f"letters read in A's regions and not in B's: {total['lost']}, the other way: {total['gained']}")


if __name__ == "__main__":
    main()
