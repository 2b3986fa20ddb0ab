"""A sheet drawn in millimetres that remembers what it drew: every text with
its box and kinds, the layout regions, the tables with their grid, spans and
cell texts, and the reading order (the order texts are drawn in).

Truth is close to the layout and table-cell data: regions are rows of
[class, x1, y1, x2, y2] in the layout label table's indices
(common/layouts.py), a table's cells are boxes in page pixels with their
grid rows and columns (inclusive-exclusive) and their text.
"""
import colorsys
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from layouts import DOC_TITLE, HEADER, IMAGE, SEAL, TABLE, TEXT  # noqa: E402,F401

# Kinds a text may carry; a text carries every one that applies.
KINDS = ("black", "colour", "cell", "vertical", "small")
SMALL_PT = 7.5  # type at or under this size is small print

# Typefaces by split: the test documents are set in typefaces no training
# document uses, so a model trained on the others is measured on new ones.
FONTS = {
    "train": {
        "cjk": [("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2),
                ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2)],
        "cjk_bold": [("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2)],
        "mono": [("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0),
                 ("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", 0)],
        "latin": [("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0),
                  ("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0),
                  ("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 0)],
    },
    "test": {
        "cjk": [("/usr/share/fonts/truetype/arphic/uming.ttc", 0),
                ("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0)],
        "cjk_bold": [("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0)],
        "mono": [("/usr/share/fonts/truetype/freefont/FreeMono.ttf", 0)],
        "latin": [("/usr/share/fonts/truetype/freefont/FreeSans.ttf", 0),
                  ("/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 0)],
    },
}
FONTS["validation"] = FONTS["train"]
FONTS["test2"] = FONTS["test3"] = FONTS["test4"] = FONTS["test5"] = FONTS["test"]

# Ink families as hue ranges (degrees), saturation and value; the test split
# draws hues between the training ones, so its inks are ones no training
# document was printed in.
INKS = {
    "train": {"brown": ((22, 30), (0.55, 0.8), (0.45, 0.65)), "red": ((-6, 4), (0.7, 0.95), (0.6, 0.85)),
              "blue": ((212, 226), (0.6, 0.9), (0.45, 0.75))},
    "test": {"brown": ((31, 38), (0.5, 0.8), (0.4, 0.6)), "red": ((4, 12), (0.7, 0.95), (0.6, 0.8)),
             "blue": ((226, 240), (0.55, 0.85), (0.45, 0.7))},
}
INKS["validation"] = INKS["train"]
INKS["test2"] = INKS["test3"] = INKS["test4"] = INKS["test5"] = INKS["test"]

_fonts = {}


def font_at(path, index, px):
    key = (path, index, px)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, px, index=index)
    return _fonts[key]


def ink(rng, split, family):
    (h0, h1), (s0, s1), (v0, v1) = INKS[split][family]
    r, g, b = colorsys.hsv_to_rgb((rng.uniform(h0, h1) % 360) / 360, rng.uniform(s0, s1), rng.uniform(v0, v1))
    return int(r * 255), int(g * 255), int(b * 255)


def black(rng):
    v = int(rng.integers(0, 45))
    return v, v, min(255, v + int(rng.integers(0, 20)))


def is_colour(fill):
    return max(fill) - min(fill) > 60


class Sheet:
    """A page `width_mm` by `height_mm` drawn at `dpi`."""

    def __init__(self, rng, split, width_mm, height_mm, dpi, paper=(255, 255, 255)):
        self.rng, self.split, self.dpi = rng, split, dpi
        self.k = dpi / 25.4
        self.img = Image.new("RGB", (self.px(width_mm), self.px(height_mm)), paper)
        self.draw = ImageDraw.Draw(self.img)
        self.texts, self.regions, self.tables = [], [], []
        self.faces = {kind: faces[int(rng.integers(len(faces)))] for kind, faces in FONTS[split].items()}

    def px(self, mm):
        return int(round(mm * self.k))

    def font(self, pt, face="cjk"):
        path, index = self.faces[face]
        return font_at(path, index, max(6, int(round(pt * self.dpi / 72))))

    def text(self, x, y, s, pt, fill, face="cjk", align="left", kinds=(), record=True):
        """Text with its top at y mm; x is its left, right or centre by
        `align`. Returns its box in pixels."""
        if not s:
            return None
        f = self.font(pt, face)
        w = self.draw.textlength(s, font=f)
        px = self.px(x) - (w if align == "right" else w / 2 if align == "centre" else 0)
        self.draw.text((px, self.px(y)), s, font=f, fill=fill)
        box = list(self.draw.textbbox((px, self.px(y)), s, font=f))
        if record:
            self.record(s, box, pt, fill, kinds)
        return box

    def text_in(self, box_mm, s, pt, fill, face="cjk", align="left", pad=1.0, kinds=()):
        """Text centred upright in a box of mm, cut to fit its width."""
        x0, y0, x1, y1 = box_mm
        f = self.font(pt, face)
        while s and self.draw.textlength(s, font=f) > self.px(x1 - x0 - 2 * pad):
            s = s[:-1]
        h = f.getbbox("国Hg")[3] / self.k
        y = (y0 + y1 - h) / 2
        x = x0 + pad if align == "left" else x1 - pad if align == "right" else (x0 + x1) / 2
        return s, self.text(x, y, s, pt, fill, face, align, kinds)

    def vertical(self, box_mm, s, pt, fill, face="cjk"):
        """A label printed one character a line down the middle of a box,
        the characters spread over its height: recorded as one text read top
        to bottom."""
        x0, y0, x1, y1 = box_mm
        f = self.font(pt, face)
        ch = f.getbbox("国")[3] / self.k
        step = min((y1 - y0 - 2) / max(1, len(s)), ch * 2.2)
        top = (y0 + y1) / 2 - step * len(s) / 2 + (step - ch) / 2
        boxes = [self.text((x0 + x1) / 2, top + i * step, c, pt, fill, face, "centre", record=False)
                 for i, c in enumerate(s)]
        box = [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]
        self.record(s, box, pt, fill, ("vertical",))

    def record(self, s, box, pt, fill, kinds):
        tags = set(kinds)
        tags.add("colour" if is_colour(fill) else "black")
        if pt <= SMALL_PT:
            tags.add("small")
        self.texts.append({"text": s, "box": [int(v) for v in box], "kinds": sorted(tags), "ink": list(fill),
                           "pt": pt})

    def region(self, cls, box):
        self.regions.append([int(cls)] + [int(v) for v in box])

    def line(self, x0, y0, x1, y1, fill, width_mm=0.25, dash=None):
        w = max(1, int(round(width_mm * self.k)))
        if dash is None:
            self.draw.line([self.px(x0), self.px(y0), self.px(x1), self.px(y1)], fill=fill, width=w)
            return
        length = math.hypot(x1 - x0, y1 - y0)
        on, off = dash
        t = 0.0
        while t < length:
            a, b = t / length, min(length, t + on) / length
            self.draw.line([self.px(x0 + a * (x1 - x0)), self.px(y0 + a * (y1 - y0)),
                            self.px(x0 + b * (x1 - x0)), self.px(y0 + b * (y1 - y0))], fill=fill, width=w)
            t += on + off

    def rect(self, box_mm, outline, width_mm=0.25, fill=None):
        x0, y0, x1, y1 = (self.px(v) for v in box_mm)
        self.draw.rectangle([x0, y0, x1, y1], outline=outline, fill=fill, width=max(1, int(round(width_mm * self.k))))

    def table(self, x0, y0, widths, heights, cells, rule, ruling, text_fill, pt, rule_mm=0.25, header_fill=None,
              face="cjk", small_header=None, band=None):
        """A table of columns `widths` and rows `heights` (mm) from (x0, y0).
        cells: (r0, c0, r1, c1, text, align) with spans inclusive-exclusive;
        a cell's text is drawn in text_fill unless given as (text, fill).
        ruling: "all" (every cell's sides), "columns" (frame, column rules,
        a rule under the header and over the last row), "header" (rules over
        and under the header and under the last row) or "none". band: a fill
        for every other body row (a statement's banding).
        Returns the table's truth, also kept in self.tables."""
        xs = np.concatenate([[x0], x0 + np.cumsum(widths)])
        ys = np.concatenate([[y0], y0 + np.cumsum(heights)])
        if header_fill is not None:
            self.rect((xs[0], ys[0], xs[-1], ys[1]), outline=header_fill, fill=header_fill, width_mm=0.01)
        if band is not None:
            for r in range(2, len(heights), 2):
                self.rect((xs[0], ys[r], xs[-1], ys[r + 1]), outline=band, fill=band, width_mm=0.01)
        truth = {"box": [self.px(xs[0]), self.px(ys[0]), self.px(xs[-1]) + 1, self.px(ys[-1]) + 1],
                 "rows": [self.px(v) for v in ys], "cols": [self.px(v) for v in xs], "ruling": ruling, "cells": []}
        for r0, c0, r1, c1, s, align in cells:
            fill = text_fill
            if isinstance(s, tuple):
                s, fill = s
            size = small_header if (small_header and r0 == 0) else pt
            box = (xs[c0], ys[r0], xs[c1], ys[r1])
            drawn, _ = self.text_in(box, s, size, fill, face, align, kinds=("cell",)) if s else ("", None)
            truth["cells"].append({"row": [int(r0), int(r1)], "col": [int(c0), int(c1)],
                                   "box": [self.px(v) for v in box], "text": drawn})
        if ruling == "all":
            for r0, c0, r1, c1, _, _ in cells:
                self.rect((xs[c0], ys[r0], xs[c1], ys[r1]), rule, rule_mm)
        elif ruling == "columns":
            self.rect((xs[0], ys[0], xs[-1], ys[-1]), rule, rule_mm)
            self.line(xs[0], ys[1], xs[-1], ys[1], rule, rule_mm)
            self.line(xs[0], ys[-2], xs[-1], ys[-2], rule, rule_mm)
            for c in range(1, len(widths)):
                # A column rule stops where a cell spans across it.
                for r in range(len(heights)):
                    if not any(r0 <= r < r1 and c0 < c < c1 for r0, c0, r1, c1, _, _ in cells):
                        self.line(xs[c], ys[r], xs[c], ys[r + 1], rule, rule_mm)
        elif ruling == "header":
            self.line(xs[0], ys[0], xs[-1], ys[0], rule, rule_mm * 2)
            self.line(xs[0], ys[1], xs[-1], ys[1], rule, rule_mm)
            self.line(xs[0], ys[-1], xs[-1], ys[-1], rule, rule_mm * 2)
        self.tables.append(truth)
        self.region(TABLE, truth["box"])
        return truth

    def qr(self, x, y, side_mm):
        """A two-dimensional code's look (finder squares, random modules)."""
        n = 25
        m = side_mm / n
        mods = self.rng.random((n, n)) < 0.5
        for fx, fy in ((0, 0), (n - 7, 0), (0, n - 7)):
            mods[fy:fy + 7, fx:fx + 7] = False
            mods[fy, fx:fx + 7] = mods[fy + 6, fx:fx + 7] = True
            mods[fy:fy + 7, fx] = mods[fy:fy + 7, fx + 6] = True
            mods[fy + 2:fy + 5, fx + 2:fx + 5] = True
        for r, c in zip(*np.nonzero(mods)):
            self.rect((x + c * m, y + r * m, x + (c + 1) * m, y + (r + 1) * m), (0, 0, 0), 0.01, fill=(0, 0, 0))
        self.region(IMAGE, [self.px(x), self.px(y), self.px(x + side_mm), self.px(y + side_mm)])

    def barcode(self, x, y, w_mm, h_mm):
        t = x
        while t < x + w_mm:
            bar = self.rng.choice([0.25, 0.5, 0.75]) * 0.5
            self.rect((t, y, t + bar, y + h_mm), (0, 0, 0), 0.01, fill=(0, 0, 0))
            t += bar + self.rng.choice([0.25, 0.5]) * 0.5
        self.region(IMAGE, [self.px(x), self.px(y), self.px(x + w_mm), self.px(y + h_mm)])

    def seal(self, cx, cy, rx, ry, top_text, centre_text, bottom_text):
        """A red oval or round stamp laid over what is already printed, as
        ink multiplies: the text under it stays in the truth."""
        rng = self.rng
        colour = (int(rng.uniform(190, 235)), int(rng.uniform(20, 70)), int(rng.uniform(20, 70)))
        layer = Image.new("L", self.img.size, 0)
        d = ImageDraw.Draw(layer)
        X, Y, RX, RY = self.px(cx), self.px(cy), self.px(rx), self.px(ry)
        d.ellipse([X - RX, Y - RY, X + RX, Y + RY], outline=255, width=max(2, self.px(0.8)))
        n = max(1, len(top_text))
        # Characters set round the upper arc (0.7 of a half turn), each a little narrower than its share.
        f = self.font(min(0.75 * math.pi * 0.74 * rx / n, 0.3 * ry) * 72 / 25.4, "cjk_bold")
        for i, ch in enumerate(top_text):
            a = math.pi * (1.15 + 0.7 * i / max(1, n - 1))
            px, py = X + 0.74 * RX * math.cos(a), Y + 0.72 * RY * math.sin(a)
            glyph = Image.new("L", (f.size * 2, f.size * 2), 0)
            ImageDraw.Draw(glyph).text((f.size // 2, f.size // 2), ch, font=f, fill=255)
            glyph = glyph.rotate(-math.degrees(a) - 90, resample=Image.BILINEAR)
            layer.paste(255, (int(px - f.size), int(py - f.size)), glyph)
        fc = self.font(min(rx, ry) * 0.55 * 72 / 25.4 * 0.42, "cjk_bold")
        d.text((X, Y + RY * 0.05), centre_text, font=fc, fill=255, anchor="mm")
        d.text((X, Y + RY * 0.5), bottom_text, font=self.font(2.0 * 72 / 25.4 * 0.9, "mono"), fill=255, anchor="mm")
        alpha = np.asarray(layer, np.float32) / 255 * rng.uniform(0.6, 0.9)
        base = np.asarray(self.img, np.float32)
        tint = np.array(colour, np.float32) / 255
        out = base * (1 - alpha[..., None] * (1 - tint))
        self.img = Image.fromarray(out.clip(0, 255).astype(np.uint8))
        self.draw = ImageDraw.Draw(self.img)
        self.region(SEAL, [X - RX, Y - RY, X + RX, Y + RY])

    def truth(self):
        return {"width": self.img.size[0], "height": self.img.size[1], "dpi": self.dpi,
                "texts": self.texts, "regions": self.regions, "tables": self.tables}
