#!/usr/bin/env python3
"""Real born-digital pages with their text blocks: pages of the PDF manuals
under /usr/share/doc rendered at 100 dpi, and the blocks the PDF's own text
positions give (`pdftotext -bbox-layout`), in the pixels of the render.

Blocks are labelled from what they are on the page: a one- or two-line
block in a clearly larger type is a heading, a single line above the body
is a header, one below it a footer or (digits only) the page number; the
rest is text. Manuals are split as render_pdfs.py splits them.
Held-out manuals give HELDOUT_PAGES pages each whatever the training
takes, so the scored set stays the same when the training takes more.
Output: <cache>/blocks/{train,heldout}/<manual>-<page>.png and .json
    python3 pdf_blocks.py [cache folder] [pages per training manual]
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from render_pdfs import manuals, page_count

DPI = 100
NS = "{http://www.w3.org/1999/xhtml}"
HEADER, FOOTER, NUMBER, HEADING, TEXT = 12, 8, 16, 17, 22
HELDOUT_PAGES = 30


def page_blocks(pdf, page):
    """[(class, x1, y1, x2, y2)] in pixels at DPI, or None when the page has no text layer."""
    out = subprocess.run(["pdftotext", "-bbox-layout", "-f", str(page), "-l", str(page), pdf, "-"],
                         capture_output=True, text=True, errors="ignore").stdout
    try:
        root = ET.fromstring(out)
    except ET.ParseError:
        return None
    pg = root.find(f".//{NS}page")
    if pg is None:
        return None
    height = float(pg.get("height"))
    blocks = []
    for block in pg.iter(f"{NS}block"):
        lines = list(block.iter(f"{NS}line"))
        words = [w.text or "" for w in block.iter(f"{NS}word")]
        if not lines or not "".join(words).strip():
            continue
        box = [float(block.get(k)) for k in ("xMin", "yMin", "xMax", "yMax")]
        line_h = sum(float(ln.get("yMax")) - float(ln.get("yMin")) for ln in lines) / len(lines)
        blocks.append((box, len(lines), line_h, " ".join(words)))
    if not blocks:
        return None
    heights = sorted(b[2] for b in blocks for _ in range(b[1]))
    body_h = heights[len(heights) // 2]
    tops = [b[0][1] for b in blocks if b[1] > 1]
    bottoms = [b[0][3] for b in blocks if b[1] > 1]
    body_top = min(tops) if tops else 0.0
    body_bottom = max(bottoms) if bottoms else height
    out = []
    scale = DPI / 72.0
    for box, n, line_h, text in blocks:
        cls = TEXT
        if n == 1 and box[3] < body_top and box[1] < 0.12 * height:
            cls = HEADER
        elif n == 1 and box[1] > body_bottom and box[1] > 0.85 * height:
            cls = NUMBER if re.fullmatch(r"[\divxlcIVXLC\-– ]+", text.strip()) else FOOTER
        elif n <= 2 and line_h > 1.2 * body_h:
            cls = HEADING
        out.append((cls, *(v * scale for v in box)))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    cache = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".cache")
    per_manual = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    rng = random.Random(47)
    tmp = tempfile.mkdtemp()
    for name, path, split in manuals(tmp):
        folder = os.path.join(cache, "blocks", split)
        os.makedirs(folder, exist_ok=True)
        count = page_count(path)
        first = 3 if count > 20 else 1
        pages = list(range(first, count + 1))
        rng.shuffle(pages)
        stem = os.path.splitext(name)[0]
        done = 0
        limit = HELDOUT_PAGES if split == "heldout" else per_manual
        for page in pages:
            if done >= limit:
                break
            target = os.path.join(folder, f"{stem}-{page:04d}")
            if os.path.exists(target + ".json"):
                done += 1
                continue
            blocks = page_blocks(path, page)
            if not blocks:
                continue
            subprocess.run(["pdftoppm", "-r", str(DPI), "-png", "-singlefile", "-f", str(page), "-l", str(page),
                            path, target], check=False, capture_output=True)
            if not os.path.exists(target + ".png"):
                continue
            with open(target + ".json", "w") as f:
                json.dump(blocks, f)
            done += 1
        print(name, count, done, flush=True)
    shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
