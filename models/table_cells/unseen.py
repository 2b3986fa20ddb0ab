#!/usr/bin/env python3
"""Scores the cell detector on unruled and partly ruled tables laid out the
way documents set them, not the way the training draws them: each column
aligned as a whole (words left, figures right), columns apart by a gutter
sized to their widest entry, group headings over two or three columns,
rules only above, below and under the heading row ("booktabs"), in
typefaces the training never draws (URW's Nimbus, C059, P052, Bookman and
Gothic; Droid Sans Fallback for Chinese) and words it never draws (the GPL
text, the Traditional Chinese translations). A cell's box is its grid
rectangle: column lines in the middle of the gutters, row lines in the
middle between rows, the table's outer lines a third of the type size
beyond its ink.
    /usr/bin/python3 unseen.py checkpoint.pt [...] [--tables 60]
"""
import argparse
import os
import re
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from detector import augment, match, scores  # noqa: E402
from evaluate import grid_shape  # noqa: E402
from export import exported, kept_rows  # noqa: E402

URW = "/usr/share/fonts/opentype/urw-base35/"  # Debian package fonts-urw-base35
LATIN = [("NimbusSans-Regular", "NimbusSans-Bold"), ("NimbusRoman-Regular", "NimbusRoman-Bold"),
         ("C059-Roman", "C059-Bold"), ("P052-Roman", "P052-Bold"), ("URWBookman-Light", "URWBookman-Demi"),
         ("URWGothic-Book", "URWGothic-Demi")]
CJK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))


def corpus():
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        words = sorted(set(re.findall(r"[A-Za-z][a-z]{2,11}", f.read())))
    with open(os.path.join(REPO, "resources", "translations", "quillo_zh_TW.ts"), encoding="utf-8") as f:
        han = [t for t in re.findall(r"<translation>([\u4e00-\u9fff]{2,8})</translation>", f.read())]
    return words, sorted(set(han))


def figure(rng):
    kind = rng.integers(4)
    v = rng.uniform(0, 10 ** rng.integers(1, 6))
    if kind == 0:
        return f"{v:,.2f}"
    if kind == 1:
        return f"{rng.uniform(-50, 100):.1f}%"
    if kind == 2:
        return f"{int(rng.integers(1990, 2030))}-{int(rng.integers(1, 13)):02d}-{int(rng.integers(1, 29)):02d}"
    return str(int(v))


def table(rng, style, words, han):
    """Returns (RGB array, cell boxes [N, 4])."""
    cjk = rng.random() < 0.4
    size = int(rng.integers(12, 23))
    regular, bold = LATIN[rng.integers(len(LATIN))]
    path = CJK if cjk else URW + regular + ".otf"
    fnt = ImageFont.truetype(path, size)
    head_fnt = fnt if cjk or rng.random() < 0.5 else ImageFont.truetype(URW + bold + ".otf", size)
    cols = int(rng.integers(2, 7))
    rows = int(rng.integers(3, 15))
    numeric = [c > 0 and rng.random() < 0.6 for c in range(cols)]

    def phrase(n):
        if cjk:
            return han[rng.integers(len(han))]
        return " ".join(words[i] for i in rng.integers(len(words), size=n)).capitalize()

    text = [[phrase(int(rng.integers(1, 3))) for _ in range(cols)]]
    for _ in range(rows - 1):
        text.append([("" if c > 0 and rng.random() < 0.06 else
                      figure(rng) if numeric[c] else phrase(int(rng.integers(1, 3)))) for c in range(cols)])
    # A group heading over two or three columns, above the heading row.
    group = None
    if cols >= 3 and rng.random() < 0.35:
        c0 = int(rng.integers(1, cols - 1))
        group = (c0, min(cols, c0 + int(rng.integers(2, 4))), phrase(1))
    scratch = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    width = [max(scratch.textlength(text[r][c], font=head_fnt if r == 0 else fnt) for r in range(rows))
             for c in range(cols)]
    gutter = size * rng.uniform(1.2, 3.0)
    pad = max(3, size // 3)
    xs = [0.0]
    for c in range(cols):
        xs.append(xs[-1] + (pad if c == 0 else gutter / 2) + width[c] + (pad if c == cols - 1 else gutter / 2))
    line_h = fnt.getbbox("Hg國")[3]
    row_h = line_h * rng.uniform(1.4, 2.1)
    n_rows = rows + (group is not None)
    ys = [i * row_h for i in range(n_rows + 1)]
    margin = int(rng.integers(4, 24))
    img = Image.new("RGB", (int(xs[-1]) + 2 * margin, int(ys[-1]) + 2 * margin), (255, 255, 255))
    draw = ImageDraw.Draw(img)
    ink = (0, 0, 0) if rng.random() < 0.7 else tuple(int(v) for v in rng.integers(0, 90, 3))
    cells = []
    if group is not None:
        c0, c1, s = group
        cells.append((xs[0], ys[0], xs[1], ys[1]))  # the empty corner above the first column
        for c in range(1, cols):
            if c == c0:
                cells.append((xs[c0], ys[0], xs[c1], ys[1]))
                tw = draw.textlength(s, font=head_fnt)
                draw.text((margin + (xs[c0] + xs[c1] - tw) / 2, margin + (ys[0] + ys[1] - line_h) / 2), s,
                          font=head_fnt, fill=ink)
            elif not c0 < c < c1:
                cells.append((xs[c], ys[0], xs[c + 1], ys[1]))
    top = 1 if group is not None else 0
    for r in range(rows):
        y0, y1 = ys[top + r], ys[top + r + 1]
        for c in range(cols):
            cells.append((xs[c], y0, xs[c + 1], y1))
            s = text[r][c]
            f = head_fnt if r == 0 else fnt
            tw = draw.textlength(s, font=f)
            left = xs[c] + (pad if c == 0 else gutter / 2)
            x = left + width[c] - tw if numeric[c] and r > 0 else left
            draw.text((margin + x, margin + (y0 + y1 - line_h) / 2), s, font=f, fill=ink)
    if style == "booktabs":
        lw = int(rng.integers(1, 3))
        for y in (ys[0], ys[top + 1], ys[-1]):
            draw.line([margin, margin + y, margin + xs[-1], margin + y], fill=ink, width=lw)
    boxes = np.array(cells, np.float32) + margin
    if img.width < 900 and rng.random() < 0.4:  # a finer scan
        f = rng.uniform(1.3, 2.0)
        img = img.resize((int(img.width * f), int(img.height * f)), Image.BICUBIC)
        boxes *= f
    return augment(rng, np.asarray(img)), boxes


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="+")
    ap.add_argument("--tables", type=int, default=60)
    ap.add_argument("--draw", default="", help="folder to write the first tables with truth and cells into")
    args = ap.parse_args()
    words, han = corpus()
    for checkpoint in args.checkpoints:
        model = exported(checkpoint)
        line = [os.path.basename(checkpoint)]
        for style in ("unruled", "booktabs"):
            rng = np.random.default_rng([4711, ("unruled", "booktabs").index(style)])
            total = np.zeros(3)
            grid_right = 0
            for i in range(args.tables):
                img, cells = table(rng, style, words, han)
                h, w = img.shape[:2]
                rows = kept_rows(model, img)
                total += [match(rows[:, 2:6], cells), len(rows), len(cells)]
                grid_right += int(grid_shape(rows[:, 2:6], w, h) == grid_shape(cells, w, h))
                if args.draw and i < 8:
                    import cv2
                    out = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
                    for b in cells.astype(int):
                        cv2.rectangle(out, (b[0], b[1]), (b[2] - 1, b[3] - 1), (0, 170, 0), 1)
                    for b in rows[:, 2:6].astype(int):
                        cv2.rectangle(out, (b[0] + 2, b[1] + 2), (b[2] - 3, b[3] - 3), (255, 80, 0), 1)
                    os.makedirs(args.draw, exist_ok=True)
                    cv2.imwrite(os.path.join(args.draw, f"{style}_{i}.png"), out)
            s = scores(*total)
            line.append(f"{style} F1 {100 * s['f1']:.1f} (R {100 * s['recall']:.1f}, P {100 * s['precision']:.1f}, "
                        f"{s['truth']} cells) grid right {grid_right}/{args.tables}")
        print(" | ".join(line), flush=True)


if __name__ == "__main__":
    main()
