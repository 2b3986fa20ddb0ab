"""Document pages for the scene generator and the orientation classifier.

Two sources: pages of real PDF manuals rendered by render_pdfs.py, and pages
drawn here with Chinese and Latin text (reports, contracts, forms, tables,
pages with photos and colour graphics, receipts, ID-card-sized cards, blank
and nearly blank pages). Every function takes a numpy Generator, so a seed
fixes the pages. Pages are RGB uint8 arrays.
"""
import glob
import hashlib
import os
import re
import subprocess

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from render_pdfs import held_stems

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
CACHE = os.path.join(HERE, "..", ".cache")

# The OCR test pages are drawn with the Droid font: it is kept out of
# training so that measuring on them also measures an unseen typeface.
LATIN_FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
]
CJK_FONTS = [
    ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2),
    ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2),
    ("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2),
]

_font_cache = {}


def font(rng, size, cjk):
    if cjk:
        path, index = CJK_FONTS[rng.integers(len(CJK_FONTS))]
    else:
        path, index = LATIN_FONTS[rng.integers(len(LATIN_FONTS))], 0
    key = (path, index, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size, index=index)
    return _font_cache[key]


# The English lines come from a committed list of packages' copyright files,
# not from whatever the machine has installed, so every machine draws the
# same pages.
TEXT_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "text_packages.txt")
with open(TEXT_LIST) as _f:
    TEXT_PACKAGES = [line.strip() for line in _f if line.strip() and not line.startswith("#")]


DICTIONARY = os.path.join(REPO, ".deps", "models", "ONNX", "ocr", "ppocrv6_small", "dict.txt")


def _chinese_sources(ts):
    """The Chinese source texts of a translation file, plain."""
    return [" ".join(source.replace("&amp;", "&").split()) for source in re.findall(r"<source>(.*?)</source>", ts, re.S)
            if re.search(r"[\u4e00-\u9fff]", source) and "%" not in source and "<" not in source]


def _load_corpus():
    latin = []
    for package in TEXT_PACKAGES:
        path = f"/usr/share/doc/{package}/copyright"
        if not os.path.exists(path):
            raise SystemExit(f"{path} is missing: the drawn pages' text comes from {TEXT_LIST}; "
                             "run scripts/bootstrap.sh")
        with open(path, encoding="utf-8", errors="ignore") as f:
            text = f.read()
        for line in text.splitlines():
            line = line.strip()
            if (len(line) > 30 and line.count("/") < 2 and line.count(".") < 4
                    and re.match(r"^[A-Za-z0-9 ,.;:'()\-\"]+$", line)):
                latin.append(line)
    chinese = []
    for path in sorted(glob.glob(os.path.join(REPO, "resources", "translations", "*.ts"))):
        with open(path, encoding="utf-8") as f:
            chinese += _chinese_sources(f.read())
    # Loose characters: the OCR dictionary a bootstrapped checkout holds.
    # Without it the pages would come out different, so it must be there.
    if not os.path.exists(DICTIONARY):
        raise SystemExit(f"{DICTIONARY} is missing: run scripts/bootstrap.sh")
    with open(DICTIONARY, encoding="utf-8") as f:
        chars = "".join(c.strip() for c in f if re.match(r"[\u4e00-\u9fff]", c.strip() or " "))[:3500]
    if not latin or not chinese or not chars:
        raise SystemExit("no text to draw pages with: check the copyright files, translations and OCR dictionary")
    return latin, chinese, chars


LATIN, CHINESE, HANZI = _load_corpus()

# Held-out measurements draw their text from the repository's translation
# files as they stood at this commit, not from whatever documentation the
# machine has installed, so that figures compare across machines and days.
HELDOUT_TEXT_COMMIT = "d73c3e2d79e0b7415f1a3e9abb632ed9f1d29ed2"
HELDOUT_TEXT_FILES = ("resources/translations/quillo_en.ts", "resources/translations/quillo_zh_TW.ts")


def _at_commit(commit, path):
    return subprocess.run(["git", "-C", REPO, "show", f"{commit}:{path}"], check=True, capture_output=True,
                          text=True).stdout


# The OCR dictionary the loose characters of training text come from, as
# the validation sets pinned to a commit were drawn with it.
DICTIONARY_SHA256 = "c084fa990ecf0ce7fcb6bd5a3b689382645ec454e6f6af712b3d6be0addfdaf5"


def pin_training_text(commit):
    """The training text with its Chinese lines from the translation files
    as they stood at `commit`, for validation sets drawn from training text:
    the live files grow with the program, and a set drawn from them changes
    under its committed figures. The English lines come from the committed
    package list already; the loose characters must come from the same OCR
    dictionary, or the set stops."""
    global CHINESE
    with open(DICTIONARY, "rb") as f:
        if hashlib.sha256(f.read()).hexdigest() != DICTIONARY_SHA256:
            raise SystemExit("the OCR dictionary is not the one the validation sets were drawn with")
    files = subprocess.run(["git", "-C", REPO, "ls-tree", "--name-only", commit, "resources/translations/"],
                           check=True, capture_output=True, text=True).stdout.split()
    CHINESE = [line for path in sorted(files) if path.endswith(".ts")
               for line in _chinese_sources(_at_commit(commit, path))]
    return len(CHINESE)


def pin_heldout_text(hanzi_from_text=False):
    """Replaces the text the page makers draw from with the pinned held-out
    text: English lines from the English translations, Chinese from the
    Simplified Chinese sources. With hanzi_from_text the loose characters
    come from that text too, not from the OCR dictionary a bootstrapped
    checkout holds (sets measured that way keep doing so)."""
    global LATIN, CHINESE, HANZI
    latin, chinese = [], []
    for path in HELDOUT_TEXT_FILES:
        text = _at_commit(HELDOUT_TEXT_COMMIT, path)
        chinese += _chinese_sources(text)
        if path.endswith("_en.ts"):
            for line in re.findall(r"<translation>(.*?)</translation>", text, re.S):
                line = " ".join(line.replace("&amp;", "&").replace("&apos;", "'").split())
                if len(line) > 30 and re.match(r"^[A-Za-z0-9 ,.;:'()\-\"]+$", line):
                    latin.append(line)
    # Both files carry the same sources; keep each line once, in order.
    LATIN, CHINESE = list(dict.fromkeys(latin)), list(dict.fromkeys(chinese))
    if hanzi_from_text:
        HANZI = "".join(sorted(set("".join(CHINESE))))
    return len(LATIN), len(CHINESE)


def latin_text(rng, words):
    out = []
    while len(out) < words:
        out.extend(LATIN[rng.integers(len(LATIN))].split())
    return " ".join(out[:words])


def chinese_text(rng, chars):
    parts = []
    total = 0
    while total < chars:
        if rng.random() < 0.5:
            piece = CHINESE[rng.integers(len(CHINESE))]
        else:
            n = int(rng.integers(4, 16))
            piece = "".join(HANZI[i] for i in rng.integers(len(HANZI), size=n)) + "，。、；"[rng.integers(4)]
        parts.append(piece)
        total += len(piece)
    return "".join(parts)[:chars]


def paper_colour(rng):
    r = rng.random()
    if r < 0.65:
        base = rng.uniform(235, 255)
        return np.clip(np.array([base, base, base]) + rng.normal(0, 3, 3), 200, 255)
    if r < 0.85:  # yellowed or recycled paper
        return np.array([rng.uniform(225, 250), rng.uniform(215, 240), rng.uniform(180, 220)])
    return rng.uniform(150, 250, 3)  # coloured paper


def ink_colour(rng):
    if rng.random() < 0.8:
        v = rng.uniform(0, 70)
        return (int(v), int(v), int(v))
    return tuple(int(c) for c in rng.choice([[20, 40, 140], [160, 20, 20], [20, 90, 40], [60, 30, 90]]))


def _wrap_draw(draw, rng, text, box, fnt, fill, cjk, spacing, justify_ragged, indent=0):
    """Draws text wrapped into box (x0, y0, x1, y1); returns the y reached."""
    x0, y0, x1, y1 = box
    y = y0
    ascent = fnt.getbbox("Hg国")[3]
    lines = []
    if cjk:
        # Full-width glyphs: a fixed count per line (Latin runs come out a
        # little short, as in real mixed text).
        per_line = max(1, int((x1 - x0) / max(fnt.getlength("国"), 1)))
        first = max(1, per_line - int(indent / max(fnt.getlength("国"), 1)))
        lines.append(text[:first])
        rest = text[first:]
        lines += [rest[i:i + per_line] for i in range(0, len(rest), per_line)]
    else:
        line = ""
        limit = x1 - x0 - indent
        for token in text.split():
            trial = (line + " " + token) if line else token
            if line and draw.textlength(trial, font=fnt) > limit:
                lines.append(line)
                line = token
                limit = x1 - x0
            else:
                line = trial
        if line:
            lines.append(line)
    for k, line in enumerate(lines):
        if y + ascent > y1:
            break
        draw.text((x0 + (indent if k == 0 else 0), y), line, font=fnt, fill=fill)
        y += ascent + spacing
    return y


def _photo(rng, w, h):
    """A photo-like block: smooth colour field with shapes."""
    small = rng.uniform(0, 255, (3, 4, 3)).astype(np.float32)
    img = cv2.resize(small, (max(w, 1), max(h, 1)), interpolation=cv2.INTER_CUBIC)
    for _ in range(int(rng.integers(2, 7))):
        c = tuple(float(v) for v in rng.uniform(0, 255, 3))
        cx, cy = int(rng.integers(0, max(w, 1))), int(rng.integers(0, max(h, 1)))
        r = int(rng.integers(max(2, min(w, h) // 10), max(3, min(w, h) // 2 + 1)))
        cv2.circle(img, (cx, cy), r, c, -1)
    noise = rng.normal(0, 8, img.shape).astype(np.float32)
    return np.clip(img + noise, 0, 255).astype(np.uint8)


def text_page(rng, width=None):
    """Report, contract or article: headings, paragraphs, one or two columns."""
    aspect = rng.choice([1.414, 1.294, 1.5, 1.33])
    w = int(width or rng.integers(700, 1000))
    h = int(w * aspect)
    paper = paper_colour(rng)
    img = Image.new("RGB", (w, h), tuple(int(c) for c in paper))
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.5
    ink = ink_colour(rng)
    margin = int(w * rng.uniform(0.06, 0.14))
    size = int(w * rng.uniform(0.014, 0.026))
    y = margin
    if rng.random() < 0.8:  # title
        title_size = int(size * rng.uniform(1.4, 3.0))
        title = chinese_text(rng, int(rng.integers(4, 14))) if cjk else latin_text(rng, int(rng.integers(2, 7)))
        f = font(rng, title_size, cjk)
        tw = draw.textlength(title, font=f)
        tx = (w - tw) / 2 if rng.random() < 0.6 else margin
        draw.text((tx, y), title, font=f, fill=ink if rng.random() < 0.7 else ink_colour(rng))
        y += int(title_size * 1.8)
    columns = 2 if rng.random() < 0.25 else 1
    gap = int(w * 0.04)
    col_w = (w - 2 * margin - (columns - 1) * gap) // columns
    bottom = h - margin
    for c in range(columns):
        cy = y
        x0 = margin + c * (col_w + gap)
        while cy < bottom - size * 2:
            r = rng.random()
            if r < 0.12:  # heading
                f = font(rng, int(size * 1.3), cjk)
                head = chinese_text(rng, int(rng.integers(4, 12))) if cjk else latin_text(rng, int(rng.integers(2, 6)))
                draw.text((x0, cy), head, font=f, fill=ink)
                cy += int(size * 2.2)
            elif r < 0.2 and columns == 1:  # photo with caption
                pw = int(col_w * rng.uniform(0.3, 0.9))
                ph = int(pw * rng.uniform(0.4, 0.9))
                if cy + ph > bottom:
                    break
                px = x0 + int(rng.uniform(0, col_w - pw))
                img.paste(Image.fromarray(_photo(rng, pw, ph)), (px, cy))
                cy += ph + size
            else:
                f = font(rng, size, cjk)
                text = chinese_text(rng, int(rng.integers(30, 200))) if cjk else latin_text(rng, int(rng.integers(20, 120)))
                indent = size * 2 if rng.random() < 0.6 else 0
                cy = _wrap_draw(draw, rng, text, (x0, cy, x0 + col_w, bottom), f, ink, cjk,
                                int(size * rng.uniform(0.3, 0.9)), True, indent)
                cy += int(size * rng.uniform(0.3, 1.2))
    if rng.random() < 0.6:  # page number
        f = font(rng, size, False)
        num = str(int(rng.integers(1, 300)))
        draw.text(((w - draw.textlength(num, font=f)) / 2, h - margin * 0.6), num, font=f, fill=ink)
    return np.asarray(img)


def dense_text_page(rng, uneven=False):
    """Print from margin to margin and nothing else: close-set body text,
    often bold, in one or two columns on white paper, no photos or colour
    (a fifth or so of the page ink once photographed). A page like this,
    curved, had its print split off as a facing page. uneven: heavy and
    light parts on the one sheet, as on the pages split where the print
    changes: paragraphs of the other weight among the body, print stopping
    short of a column's foot, or one block of print to one side."""
    w = int(rng.integers(700, 1000))
    h = int(w * rng.choice([1.414, 1.33]))
    img = Image.new("RGB", (w, h), tuple([int(rng.uniform(240, 255))] * 3))
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.7
    ink = tuple([int(rng.uniform(0, 50))] * 3)
    bold = rng.random() < 0.5
    size = int(w * rng.uniform(0.016, 0.024))
    margin = int(w * rng.uniform(0.06, 0.12))
    columns = 2 if rng.random() < 0.25 else 1
    gap = int(w * 0.03)
    col_w = (w - 2 * margin - (columns - 1) * gap) // columns
    body = ImageFont.truetype(CJK_FONTS[2][0] if bold else CJK_FONTS[0][0], size, index=2) if cjk else \
        ImageFont.truetype(LATIN_FONTS[3] if bold else LATIN_FONTS[0], size)
    other = None
    left = margin
    if uneven:
        other = ImageFont.truetype(CJK_FONTS[0 if bold else 2][0], size, index=2) if cjk else \
            ImageFont.truetype(LATIN_FONTS[0 if bold else 3], size)
        if columns == 1 and rng.random() < 0.25:
            narrow = int(col_w * rng.uniform(0.45, 0.65))
            left += (col_w - narrow) if rng.random() < 0.5 else 0
            col_w = narrow
    y = margin
    if rng.random() < 0.6:  # a title in the same ink
        title = chinese_text(rng, int(rng.integers(6, 14))) if cjk else latin_text(rng, int(rng.integers(3, 7)))
        draw.text((margin, y), title, font=font(rng, int(size * 1.6), cjk), fill=ink)
        y += int(size * 2.6)
    for c in range(columns):
        cy = y
        x0 = left + c * (col_w + gap)
        foot = int(h * rng.uniform(0.35, 0.75)) if uneven and rng.random() < 0.4 else h - margin
        while cy < foot - size * 2:
            text = chinese_text(rng, int(rng.integers(80, 300))) if cjk else latin_text(rng, int(rng.integers(40, 160)))
            face = other if uneven and rng.random() < 0.4 else body
            cy = _wrap_draw(draw, rng, text, (x0, cy, x0 + col_w, foot), face, ink, cjk,
                            int(size * rng.uniform(0.35, 0.7)), True, size * 2 if rng.random() < 0.6 else 0)
            cy += int(size * rng.uniform(0.4, 1.2))
    return np.asarray(img)


def form_page(rng):
    w = int(rng.integers(700, 1000))
    h = int(w * 1.414)
    img = Image.new("RGB", (w, h), tuple(int(c) for c in paper_colour(rng)))
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.6
    ink = ink_colour(rng)
    margin = int(w * 0.08)
    size = int(w * rng.uniform(0.016, 0.024))
    f = font(rng, int(size * 1.8), cjk)
    title = chinese_text(rng, 8) if cjk else latin_text(rng, 4)
    draw.text(((w - draw.textlength(title, font=f)) / 2, margin), title, font=f, fill=ink)
    y = margin + size * 4
    f = font(rng, size, cjk)
    while y < h - margin - size * 3:
        label = (chinese_text(rng, int(rng.integers(2, 6))) + "：") if cjk else (latin_text(rng, 2) + ":")
        draw.text((margin, y), label, font=f, fill=ink)
        lx = margin + draw.textlength(label, font=f) + size
        if rng.random() < 0.3:
            for k in range(int(rng.integers(2, 5))):
                bx = lx + k * size * 6
                draw.rectangle([bx, y + 2, bx + size, y + size], outline=ink, width=2)
                draw.text((bx + size * 1.4, y), chinese_text(rng, 2) if cjk else latin_text(rng, 1), font=f, fill=ink)
        else:
            draw.line([lx, y + size * 1.1, w - margin, y + size * 1.1], fill=ink, width=2)
            if rng.random() < 0.5:
                draw.text((lx + size, y - 2), chinese_text(rng, 8) if cjk else latin_text(rng, 4), font=f,
                          fill=(20, 40, 140))
        y += int(size * rng.uniform(2.2, 3.2))
    return np.asarray(img)


def table_page(rng):
    w = int(rng.integers(700, 1000))
    h = int(w * rng.choice([1.414, 0.707]))
    img = Image.new("RGB", (w, h), tuple(int(c) for c in paper_colour(rng)))
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.5
    ink = ink_colour(rng)
    margin = int(w * 0.07)
    size = int(min(w, h) * rng.uniform(0.015, 0.022))
    f = font(rng, int(size * 1.5), cjk)
    draw.text((margin, margin), chinese_text(rng, 10) if cjk else latin_text(rng, 5), font=f, fill=ink)
    rows = int(rng.integers(6, 25))
    cols = int(rng.integers(3, 8))
    top = margin + size * 4
    row_h = min(int(size * 2.2), (h - top - margin) // rows)
    col_w = (w - 2 * margin) // cols
    f = font(rng, size, cjk)
    header_fill = tuple(int(c) for c in rng.uniform(180, 240, 3)) if rng.random() < 0.5 else None
    for r in range(rows + 1):
        yy = top + r * row_h
        draw.line([margin, yy, margin + cols * col_w, yy], fill=ink, width=1 + int(r == 0))
    for c in range(cols + 1):
        xx = margin + c * col_w
        draw.line([xx, top, xx, top + rows * row_h], fill=ink, width=1)
    for r in range(rows):
        for c in range(cols):
            x0, y0 = margin + c * col_w, top + r * row_h
            if r == 0 and header_fill:
                draw.rectangle([x0 + 1, y0 + 1, x0 + col_w - 1, y0 + row_h - 1], fill=header_fill)
            if r == 0:
                text = chinese_text(rng, 3) if cjk else latin_text(rng, 1)
            elif rng.random() < 0.5:
                text = f"{rng.uniform(0, 10000):.2f}"
            else:
                text = chinese_text(rng, int(rng.integers(2, 6))) if cjk else latin_text(rng, 2)
            draw.text((x0 + 4, y0 + 3), text, font=f, fill=ink)
    return np.asarray(img)


def colourful_page(rng):
    """Magazine-like page: large colour graphics, big titles, colour bands."""
    w = int(rng.integers(700, 1000))
    h = int(w * rng.choice([1.414, 1.3]))
    arr = np.empty((h, w, 3), np.uint8)
    arr[:] = paper_colour(rng).astype(np.uint8)
    img = Image.fromarray(arr)
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.5
    for _ in range(int(rng.integers(1, 4))):
        pw, ph = int(w * rng.uniform(0.3, 1.0)), int(h * rng.uniform(0.15, 0.6))
        px, py = int(rng.uniform(0, w - pw)), int(rng.uniform(0, h - ph))
        img.paste(Image.fromarray(_photo(rng, pw, ph)), (px, py))
    if rng.random() < 0.5:
        band = tuple(int(c) for c in rng.uniform(0, 255, 3))
        bh = int(h * rng.uniform(0.05, 0.2))
        draw.rectangle([0, 0, w, bh], fill=band)
    size = int(w * rng.uniform(0.06, 0.14))
    title = chinese_text(rng, int(rng.integers(2, 6))) if cjk else latin_text(rng, int(rng.integers(1, 3)))
    draw.text((int(w * 0.06), int(h * rng.uniform(0.02, 0.7))), title, font=font(rng, size, cjk),
              fill=tuple(int(c) for c in rng.uniform(0, 255, 3)))
    f = font(rng, int(w * 0.02), cjk)
    y = int(h * rng.uniform(0.5, 0.8))
    _wrap_draw(draw, rng, chinese_text(rng, 120) if cjk else latin_text(rng, 80),
               (int(w * 0.08), y, int(w * 0.92), h - int(w * 0.08)), f, ink_colour(rng), cjk, 6, True)
    return np.asarray(img)


def receipt_page(rng):
    w = int(rng.integers(300, 420))
    h = int(w * rng.uniform(1.8, 4.0))
    img = Image.new("RGB", (w, h), tuple(int(c) for c in np.clip(paper_colour(rng), 225, 255)))
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.6
    ink = (int(rng.uniform(30, 110)),) * 3
    size = int(w * rng.uniform(0.04, 0.055))
    f = font(rng, size, cjk)
    y = size
    head = chinese_text(rng, 6) if cjk else latin_text(rng, 3).upper()
    draw.text(((w - draw.textlength(head, font=f)) / 2, y), head, font=f, fill=ink)
    y += size * 2
    while y < h - size * 3:
        if rng.random() < 0.15:
            draw.text((size, y), "-" * 40, font=f, fill=ink)
        else:
            item = chinese_text(rng, int(rng.integers(2, 7))) if cjk else latin_text(rng, 2)
            draw.text((size // 2, y), item, font=f, fill=ink)
            price = f"{rng.uniform(1, 500):.2f}"
            draw.text((w - size // 2 - draw.textlength(price, font=f), y), price, font=f, fill=ink)
        y += int(size * 1.5)
    return np.asarray(img)


def card_page(rng):
    """ID-card-sized card: coloured pattern, photo, text lines."""
    w = int(rng.integers(500, 700))
    h = int(w / 1.586)
    base = rng.uniform(120, 250, 3)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    pattern = np.sin(xx / rng.uniform(8, 40) + np.sin(yy / rng.uniform(10, 50)) * 2)[..., None]
    arr = np.clip(base + pattern * rng.uniform(5, 25) + rng.uniform(-30, 30, 3) * (xx / w)[..., None], 0, 255)
    img = Image.fromarray(arr.astype(np.uint8))
    draw = ImageDraw.Draw(img)
    pw, ph = int(w * 0.28), int(h * 0.55)
    px = int(w * 0.66) if rng.random() < 0.7 else int(w * 0.06)
    img.paste(Image.fromarray(_photo(rng, pw, ph)), (px, int(h * 0.2)))
    cjk = rng.random() < 0.7
    size = int(h * 0.07)
    f = font(rng, size, cjk)
    tx = int(w * 0.06) if px > w // 2 else int(w * 0.4)
    for k in range(int(rng.integers(3, 6))):
        text = chinese_text(rng, int(rng.integers(3, 10))) if cjk else latin_text(rng, 3)
        draw.text((tx, int(h * 0.12) + k * size * 1.6), text, font=f, fill=ink_colour(rng))
    digits = "".join(str(d) for d in rng.integers(0, 10, 18))
    draw.text((tx, int(h * 0.82)), digits, font=font(rng, int(size * 1.1), False), fill=(20, 20, 20))
    return np.asarray(img)


def blank_page(rng):
    """Blank or nearly blank page: the facing page of a book, a back side."""
    w = int(rng.integers(600, 900))
    h = int(w * rng.choice([1.414, 1.5]))
    arr = np.empty((h, w, 3), np.uint8)
    arr[:] = paper_colour(rng).astype(np.uint8)
    img = Image.fromarray(arr)
    draw = ImageDraw.Draw(img)
    r = rng.random()
    if r < 0.4:
        num = str(int(rng.integers(1, 400)))
        draw.text((w // 2, h - 50), num, font=font(rng, 16, False), fill=(60, 60, 60))
    elif r < 0.7:
        cjk = rng.random() < 0.5
        text = chinese_text(rng, 8) if cjk else latin_text(rng, 4)
        draw.text((int(w * 0.2), int(h * rng.uniform(0.1, 0.5))), text, font=font(rng, int(w * 0.04), cjk),
                  fill=ink_colour(rng))
    if rng.random() < 0.3:  # show-through of the other side
        other = text_page(rng, w)
        other = cv2.resize(other[:, ::-1], (w, h))
        arr2 = np.asarray(img).astype(np.float32)
        arr2 = arr2 - (255 - other.astype(np.float32)) * rng.uniform(0.03, 0.1)
        return np.clip(arr2, 0, 255).astype(np.uint8)
    return np.asarray(img)


def without_held(files):
    """Rendered pages (<manual>-<page>.<ext>) less those of manuals the
    committed list keeps out of training (an older cache may hold them)."""
    held = held_stems()
    return [f for f in files if os.path.basename(f).rsplit("-", 1)[0] not in held]


class PdfPages:
    """Rendered pages of one split ("train" or "heldout")."""

    def __init__(self, split, cache=CACHE):
        self.files = sorted(glob.glob(os.path.join(cache, "pages", split, "*.png")))
        if split == "train":
            self.files = without_held(self.files)

    def __len__(self):
        return len(self.files)

    def get(self, rng):
        if not self.files:
            return None
        path = self.files[rng.integers(len(self.files))]
        img = cv2.imread(path, cv2.IMREAD_COLOR)
        if img is None:
            return None
        img = cv2.cvtColor(img, cv2.COLOR_BGR2RGB)
        # Tint the white of the rendered page like real paper.
        if rng.random() < 0.5:
            paper = paper_colour(rng)
            img = (img.astype(np.float32) * (paper / 255.0)).astype(np.uint8)
        return img


KINDS = ("pdf", "text", "form", "table", "colourful", "receipt", "card", "blank")

# Chance that a page of each kind gets colour reaching its edge (edge_graphics).
EDGE_GRAPHICS = {"pdf": 0.15, "text": 0.2, "form": 0.1, "table": 0.1, "colourful": 0.6, "card": 0.6}
# More of it, for a network that still leaves such colour out.
EDGE_GRAPHICS_MORE = {"pdf": 0.3, "text": 0.35, "form": 0.2, "table": 0.2, "colourful": 0.8, "card": 0.75,
                      "receipt": 0.15}
# Colour at the edge on about half of all sheets, a third of those bands a
# big dark title flush with the edge: the network still leaves such bands out.
EDGE_GRAPHICS_FLAT = {"pdf": 0.45, "text": 0.5, "form": 0.35, "table": 0.35, "colourful": 0.85, "card": 0.8,
                      "receipt": 0.25, "title": 0.35}


def edge_title(rng, img, box):
    """A dark band with a big title in a pale colour: a heading block whose
    ground is the page's own edge."""
    x0, y0, x1, y1 = box
    c = rng.uniform(0, 90, 3)
    band = Image.new("RGB", (x1 - x0, y1 - y0), tuple(int(v) for v in c))
    draw = ImageDraw.Draw(band)
    cjk = rng.random() < 0.5
    size = max(8, int(min(x1 - x0, y1 - y0) * rng.uniform(0.3, 0.6)))
    text = chinese_text(rng, int(rng.integers(2, 6))) if cjk else latin_text(rng, int(rng.integers(1, 3))).upper()
    draw.text((int(size * 0.3), int((y1 - y0 - size) * rng.uniform(0.1, 0.6))), text, font=font(rng, size, cjk),
              fill=tuple(int(v) for v in rng.uniform(170, 255, 3)))
    img[y0:y1, x0:x1] = np.asarray(band)


def edge_graphics(rng, page, title=0.0):
    """Bands, pictures and dark fields running off the page's edge: where
    the paper ends inside colour, only the outline of the colour shows
    where the page stops, so a segmenter that leans on "pale = page"
    leaves such regions out. title: chance that a band is a big dark title."""
    img = page.copy()
    h, w = img.shape[:2]
    for _ in range(int(rng.integers(1, 3))):
        side = int(rng.integers(4))
        depth = rng.uniform(0.06, 0.4)
        along = (0.0, 1.0) if rng.random() < 0.6 else tuple(sorted(rng.uniform(0, 1, 2)))
        if side in (0, 1):  # top, bottom
            bh = max(2, int(h * depth))
            x0, x1 = int(along[0] * w), max(int(along[0] * w) + 2, int(along[1] * w))
            y0 = 0 if side == 0 else h - bh
            box = (x0, y0, x1, y0 + bh)
        else:  # left, right
            bw = max(2, int(w * depth * 0.7))
            y0, y1 = int(along[0] * h), max(int(along[0] * h) + 2, int(along[1] * h))
            x0 = 0 if side == 2 else w - bw
            box = (x0, y0, x0 + bw, y1)
        x0, y0, x1, y1 = box
        if title and rng.random() < title:
            edge_title(rng, img, box)
        elif rng.random() < 0.5:
            img[y0:y1, x0:x1] = _photo(rng, x1 - x0, y1 - y0)
        else:
            c = rng.uniform(0, 255, 3)
            if rng.random() < 0.4:
                c *= rng.uniform(0.1, 0.5)  # dark: navy, black, deep red
            img[y0:y1, x0:x1] = c.astype(np.uint8)
    return img


# Chance that a sheet of each kind gets dark ink near or at its edges
# (ink_to_edge) when a scene asks for it; cards and receipts rarely carry any.
EDGE_INK = {"pdf": 0.45, "text": 0.5, "form": 0.45, "table": 0.45, "colourful": 0.25, "card": 0.15,
            "receipt": 0.15, "blank": 0.3}


def _bar_lines(img, rng, box, line, ink, ragged=True):
    """Rows of solid word bars filling box: text as a heavy print or a
    low-resolution photo shows it, one dark run per word."""
    x0, y0, x1, y1 = box
    pitch = int(line * rng.uniform(1.6, 2.6))
    for y in range(y0, y1 - line, max(2, pitch)):
        end = x1 - (int(rng.uniform(0, 0.2) * (x1 - x0)) if ragged and rng.random() < 0.3 else 0)
        x = x0
        while x < end:
            ww = int(rng.uniform(2, 7) * line)
            if x + ww > end:
                if x0 <= 0 or end >= img.shape[1]:  # cut by the paper's edge, as text bleeding off it
                    ww = end - x
                else:
                    break
            img[y:y + line, x:x + ww] = ink
            x += ww + max(1, int(line * rng.uniform(0.6, 1.2)))


def ink_to_edge(rng, page):
    """Dark print reaching to or close by the page's own edges: blocks of
    heavy text bars, a heading bar, a ruled table under a black header row,
    a dark photo. Paper meets desk there with only a thin margin, or none,
    between ink and edge; it is page all the same. Sheets of colour at a
    page's edge that are not page (edge_field outside, frame-cut sheets)
    taught the network to leave such regions out."""
    img = page.copy()
    h, w = img.shape[:2]
    line = max(3, int(h * rng.uniform(0.008, 0.02)))

    def inset(extent):  # margin between ink and edge: none, a hairline, or a few per cent
        r = rng.random()
        return 0 if r < 0.35 else int(extent * rng.uniform(0.002, 0.012)) if r < 0.7 else int(extent * rng.uniform(0.012, 0.05))

    def dark():
        grey = rng.uniform(15, 75)
        return np.clip(grey + rng.normal(0, 8, 3), 0, 255).astype(np.uint8)

    if rng.random() < 0.4:  # the whole page in bars, as a low-resolution shot of dense print
        img[:] = np.asarray(paper_colour(rng), np.uint8)
        _bar_lines(img, rng, (inset(w), inset(h) + line * 3, w - inset(w), h - inset(h)), line, dark())
    for _ in range(int(rng.integers(1, 4))):
        side = int(rng.integers(4))  # top, bottom, left, right
        what = rng.choice(["bars", "heading", "table", "photo"], p=[0.4, 0.25, 0.15, 0.2])
        depth = rng.uniform(0.08, 0.35) if what != "heading" else rng.uniform(0.02, 0.07)
        if side < 2:
            bh = max(line * 2, int(h * depth))
            lo, hi = (0.0, 1.0) if rng.random() < 0.5 else sorted(rng.uniform(0, 1, 2))
            x0, x1 = max(inset(w), int(lo * w)), min(w - inset(w), int(hi * w))
            y0 = inset(h) if side == 0 else h - inset(h) - bh
            box = [x0, max(0, y0), x1, min(h, y0 + bh)]
        else:
            bw = max(line * 4, int(w * depth))
            lo, hi = sorted(rng.uniform(0, 1, 2)) if rng.random() < 0.6 else (0.0, 1.0)
            y0, y1 = max(inset(h), int(lo * h)), min(h - inset(h), int(hi * h))
            x0 = inset(w) if side == 2 else w - inset(w) - bw
            box = [max(0, x0), y0, min(w, x0 + bw), y1]
        x0, y0, x1, y1 = box
        if x1 - x0 < 4 or y1 - y0 < 4:
            continue
        if what == "bars":
            _bar_lines(img, rng, box, line, dark())
        elif what == "heading":
            c = dark() if rng.random() < 0.6 else rng.uniform(20, 140, 3).astype(np.uint8)
            img[y0:y1, x0:x1] = c
            if rng.random() < 0.7 and y1 - y0 > 6:  # a pale title knocked out of the bar
                ty, tx = y0 + (y1 - y0) // 3, x0 + int((x1 - x0) * rng.uniform(0.02, 0.1))
                img[ty:ty + max(2, (y1 - y0) // 3), tx:tx + int((x1 - x0) * rng.uniform(0.2, 0.5))] = \
                    rng.uniform(200, 250, 3).astype(np.uint8)
        elif what == "table":
            ink = dark()
            rows = int(rng.integers(3, 9))
            rh = max(line * 2, (y1 - y0) // rows)
            img[y0:y0 + rh, x0:x1] = ink  # the black header row
            for r in range(1, rows + 1):
                img[min(h - 1, y0 + r * rh), x0:x1] = ink
            for c in range(int(rng.integers(2, 6)) + 1):
                x = min(x1 - 1, x0 + c * (x1 - x0) // 5)
                img[y0:min(h, y0 + rows * rh), x] = ink
        else:
            noise = rng.uniform(0, 1, (max(2, (y1 - y0) // 8), max(2, (x1 - x0) // 8), 3)).astype(np.float32)
            pic = cv2.resize(noise, (x1 - x0, y1 - y0), interpolation=cv2.INTER_CUBIC)
            lo_v, hi_v = rng.uniform(10, 60), rng.uniform(90, 210)
            img[y0:y1, x0:x1] = np.clip(lo_v + pic * (hi_v - lo_v), 0, 255).astype(np.uint8)
    return img


def heading_bar(rng, page):
    """A dark heading bar a little way in from one edge of the page (most
    often the top), a strip of paper between it and the edge, now and then
    with rows of word bars beside it: a title block as cards, forms and
    reports carry it. On a dark desk the strip is all that tells the bar
    from the desk beyond; the row and column context learnt to take that
    desk in with the page."""
    img = page.copy()
    h, w = img.shape[:2]
    side = int(rng.choice(4, p=[0.55, 0.15, 0.15, 0.15]))  # top, bottom, left, right
    extent, across = (h, w) if side < 2 else (w, h)
    thick = max(3, int(extent * rng.uniform(0.02, 0.09)))
    gap = max(1, int(extent * rng.uniform(0.01, 0.1)))
    start = int(across * rng.uniform(0.0, 0.15))
    end = min(across - int(across * rng.uniform(0.0, 0.08)), start + int(across * rng.uniform(0.3, 0.95)))
    if rng.random() < 0.7:
        colour = np.clip(rng.uniform(15, 70) + rng.normal(0, 6, 3), 0, 255)
    else:
        colour = rng.uniform(20, 120, 3)
    near = (gap, gap + thick) if side in (0, 2) else (extent - gap - thick, extent - gap)
    if side < 2:
        img[near[0]:near[1], start:end] = colour.astype(np.uint8)
    else:
        img[start:end, near[0]:near[1]] = colour.astype(np.uint8)
    if side == 0 and rng.random() < 0.5:  # text under the bar, as the page's own print
        line = max(3, int(h * rng.uniform(0.012, 0.03)))
        top = near[1] + line * 2
        if top < h - line * 3:
            _bar_lines(img, rng, (start, top, max(start + 4, end), h - int(h * rng.uniform(0.05, 0.15))), line,
                       np.clip(rng.uniform(25, 80) + rng.normal(0, 5, 3), 0, 255).astype(np.uint8))
    return img


def make_page(rng, pdf_pages, kind=None, weights=None, edge=False):
    """Returns (page RGB array, kind). edge: sometimes colour reaching the
    page edge (training only; off, the pages are as the held-out set's);
    True draws it as often as EDGE_GRAPHICS says, or a dict of such chances."""
    chances = edge if isinstance(edge, dict) else EDGE_GRAPHICS
    if kind is None:
        w = np.asarray(weights or [0.32, 0.2, 0.08, 0.08, 0.1, 0.07, 0.07, 0.08], np.float64)
        kind = KINDS[rng.choice(len(KINDS), p=w / w.sum())]
    if kind == "pdf":
        page = pdf_pages.get(rng) if pdf_pages is not None else None
        if page is not None:
            if edge and rng.random() < chances["pdf"]:
                page = edge_graphics(rng, page, chances.get("title", 0.0))
            return page, kind
        kind = "text"
    maker = {"text": text_page, "form": form_page, "table": table_page, "colourful": colourful_page,
             "receipt": receipt_page, "card": card_page, "blank": blank_page}[kind]
    page = maker(rng)
    if edge and rng.random() < chances.get(kind, 0.0):
        page = edge_graphics(rng, page, chances.get("title", 0.0))
    return page, kind


class PagePool:
    """Keeps drawn pages and reuses them: drawing a page costs far more than
    placing it in a scene. A share of requests draws a fresh page."""

    def __init__(self, pdf_pages, fresh=0.15, size=16, edge=False):
        self.pdf_pages = pdf_pages
        self.fresh = fresh
        self.size = size
        self.edge = edge
        self.pool = {}

    def get(self, rng, kind=None, weights=None):
        if kind is None:
            w = np.asarray(weights or [0.32, 0.2, 0.08, 0.08, 0.1, 0.07, 0.07, 0.08], np.float64)
            kind = KINDS[rng.choice(len(KINDS), p=w / w.sum())]
        cached = self.pool.setdefault(kind, [])
        if len(cached) >= self.size and rng.random() >= self.fresh:
            return cached[rng.integers(len(cached))], kind
        page, got = make_page(rng, self.pdf_pages, kind, edge=self.edge)
        if got == kind:
            if len(cached) >= self.size:
                cached[rng.integers(len(cached))] = page
            else:
                cached.append(page)
        return page, got
